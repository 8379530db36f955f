#include "tests/app/app_fixture.h"

namespace tallowmere::testing {
namespace {

struct Line {
  std::string title;
  std::string key;
  bool enabled;
  bool checked;
  bool operator==(const Line&) const = default;
};

std::vector<Line> lines(const Menu& menu) {
  std::vector<Line> out;
  for (const auto& item : menu.items)
    out.push_back(
        {item->separator ? "---" : item->title, item->keyEquivalent, item->enabled, item->checked});
  return out;
}

TEST_F(AppTest, TheMenuFollowsTheReceiptBusyAndAlwaysCopy) {
  launch();
  const std::vector<Line> before{{"Listening for file manager drags", "", false, false},
                                 {"---", "", false, false},
                                 {"Always Copy", "", true, false},
                                 {"Reveal Last Drop", "", false, false},
                                 {"Undo Last Move or Copy", "z", false, false},
                                 {"Recent Drops", "", true, false},
                                 {"---", "", false, false},
                                 {"Pin a Folder\u2026", "", true, false},
                                 {"Pinned Folders", "", true, false},
                                 {"---", "", false, false},
                                 {"Permissions\u2026", "", true, false},
                                 {"Pause File Manager Hover", "", true, false},
                                 {"Hover Delay", "", true, false},
                                 {"Start at Login", "", true, false},
                                 {"Edge Zone", "", true, false},
                                 {"---", "", false, false},
                                 {"Privacy & Terms", "", true, false},
                                 {"Quit Tallowmere", "q", true, false}};
  EXPECT_EQ(lines(bar.item()->open()), before);

  // A drop gives a receipt; the menu reads it when it opens.
  const Url from = tree_("from", {"report.txt"});
  const Url root = tree_("root", {"Dest"});
  const auto dest = root.appendingFolder("Dest");
  openAt(root, {1000, 500});
  ASSERT_TRUE(app->cascade().accept(from.appendingFile("report.txt"), dest, DragOperation::move));
  EXPECT_FALSE(menuItem("Reveal Last Drop").enabled) << "busy";
  EXPECT_FALSE(menuItem("Undo Last Move or Copy").enabled) << "busy";
  loop.drain();
  EXPECT_FALSE(menuItem("Moved file").enabled) << "the status line";
  EXPECT_TRUE(menuItem("Undo Last Move").enabled);
  EXPECT_TRUE(menuItem("Reveal Last Drop").enabled);

  EXPECT_TRUE(bar.item()->choose("Always Copy"));
  EXPECT_TRUE(bar.item()->item("Always Copy")->checked);
  EXPECT_TRUE(services.defaults().at("alwaysCopy"));
  EXPECT_TRUE(bar.item()->choose("Always Copy"));
  EXPECT_FALSE(services.defaults().at("alwaysCopy"));
  EXPECT_FALSE(bar.item()->item("Always Copy")->checked);
}

// A settings folder that takes nothing: the switch holds for the run, the status text says so
// once, and the program goes on.
TEST_F(AppTest, ASettingThatCannotBeStoredHoldsForTheRunAndIsToldOnce) {
  launch();
  services.setStorable(false);
  EXPECT_TRUE(bar.item()->choose("Always Copy"));
  EXPECT_TRUE(app->copyOnly());
  EXPECT_TRUE(bar.item()->item("Always Copy")->checked);
  EXPECT_EQ(diagnostics(), "Settings could not be saved.");
  EXPECT_EQ(tooltip(), "Tallowmere \u00B7 Settings could not be saved.");
  EXPECT_FALSE(menuItem("Settings could not be saved.").enabled) << "the status line";

  app->statusMenu().note("Listening for file manager drags");
  EXPECT_TRUE(bar.item()->choose("Always Copy"));
  EXPECT_FALSE(app->copyOnly());
  EXPECT_EQ(diagnostics(), "Listening for file manager drags") << "told once";
  // The setup's own marks go the same way.
  services.setStorable(true);
  services.removeDefault("setupComplete");
  services.setStorable(false);
  app->showSetup();
  EXPECT_TRUE(app->setup().flow->active);
  app->setup().flow->step = SetupStep::ready;
  app->setup().flow->finish();
  EXPECT_FALSE(app->setup().flow->active);
  EXPECT_EQ(services.terminations(), 0u);
}

} // namespace
} // namespace tallowmere::testing
