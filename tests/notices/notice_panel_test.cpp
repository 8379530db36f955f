#include "notices/notice_panel.h"

#include "platform/sim/sim_services.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <variant>

namespace tallowmere::testing {
namespace {

struct NoticePanelTest : ::testing::Test {
  void put(Notice notice, const std::string& text) {
    const std::string file = std::string(notice.rawValue()) + ".txt";
    writeFile(tmp / file, text);
    services.setResource(file, tmp / file);
  }
  NoticeScreen screen() {
    return std::get<NoticeScreen>(windows.windows().at(0)->content()->screen());
  }

  TemporaryFolder tmp;
  SimServices services;
  SimWindows windows;
  const std::shared_ptr<NoticePanel> panel = NoticePanel::create(services, windows);
};

TEST_F(NoticePanelTest, OneWindowReusedRetitledAndNeverMovedAgain) {
  put(Notice::privacy, "Intro\n\n## Data\n\nWe keep nothing");
  put(Notice::terms, "Use it.");
  panel->show(Notice::privacy);
  ASSERT_EQ(windows.made(), 1u);
  auto& window = *windows.windows()[0];
  EXPECT_EQ(window.title(), "Privacy Policy");
  EXPECT_EQ(window.frame().size, (Size{540, 550}));
  WindowStyle style;
  style.resizable = true;
  style.minimumSize = Size{340, 280};
  EXPECT_EQ(window.style(), style);
  EXPECT_EQ(window.centred(), 1u);
  EXPECT_TRUE(window.visible());
  EXPECT_EQ(windows.key(), &window);
  EXPECT_EQ(services.activations(), 1u);
  EXPECT_EQ(screen().title, "Privacy Policy");
  EXPECT_EQ(
      screen().paragraphs,
      (std::vector<NoticeParagraph>{{"Intro", false}, {"Data", true}, {"We keep nothing", false}}));

  // The user moves, resizes and closes it; the next notice comes back there.
  const Rect moved{{30, 40}, {400, 300}};
  window.setFrame(moved);
  window.close();
  panel->show(Notice::terms);
  EXPECT_EQ(windows.made(), 1u);
  EXPECT_EQ(window.frame(), moved);
  EXPECT_EQ(window.centred(), 1u);
  EXPECT_TRUE(window.visible());
  EXPECT_EQ(window.title(), "Terms of Use");
  EXPECT_EQ(screen().title, "Terms of Use");
  EXPECT_EQ(screen().paragraphs, (std::vector<NoticeParagraph>{{"Use it.", false}}));
}

TEST_F(NoticePanelTest, AnUnreadableNoticeAlertsAndLeavesTheWindowAsItWas) {
  panel->show(Notice::terms);
  EXPECT_EQ(windows.made(), 0u);
  ASSERT_EQ(services.alerts().size(), 1u);
  EXPECT_EQ(
      services.alerts()[0],
      (SimServices::Alert{"Tallowmere", "This copy of Tallowmere is missing its Terms of Use."}));

  put(Notice::privacy, "Fine");
  panel->show(Notice::privacy);
  put(Notice::terms, "\xFF\xFE not text");
  panel->show(Notice::terms);
  ASSERT_EQ(services.alerts().size(), 2u);
  EXPECT_EQ(services.alerts()[1].text, std::system_error(EILSEQ, std::generic_category()).what());
  EXPECT_EQ(windows.windows()[0]->title(), "Privacy Policy");
  EXPECT_EQ(screen().title, "Privacy Policy");
  EXPECT_EQ(windows.windows()[0]->contents(), 1u);
}

TEST_F(NoticePanelTest, TheSubmenuOpensEachNoticeAndIgnoresOtherValues) {
  put(Notice::privacy, "P");
  put(Notice::terms, "T");
  const auto menu = panel->menu();
  ASSERT_EQ(menu->items.size(), 2u);
  EXPECT_NE(panel->menu(), menu) << "a new menu each time";
  EXPECT_EQ(menu->items[0]->title, "Privacy Policy");
  EXPECT_EQ(menu->items[1]->title, "Terms of Use");
  for (const auto& item : menu->items) {
    SCOPED_TRACE(item->title);
    EXPECT_EQ(item->keyEquivalent, "");
  }
  menu->items[1]->action();
  EXPECT_EQ(screen().title, "Terms of Use");
  menu->items[0]->action();
  EXPECT_EQ(screen().title, "Privacy Policy");

  for (const char* other : {"Terms", "", "privacy.txt"})
    panel->openNotice(other);
  EXPECT_EQ(windows.windows()[0]->contents(), 2u);
  EXPECT_TRUE(services.alerts().empty());
}

} // namespace
} // namespace tallowmere::testing
