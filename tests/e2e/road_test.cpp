#include "demo/world.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/small_volume.h"
#include "tests/support/state_folder.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

namespace tallowmere::testing {
namespace {

// The practice tree of the setup flow, in a fresh folder, shown in the file manager.
class Road : public ::testing::Test {
protected:
  Road() : world(tmp.path()) {
    world.onStatus = [this](double, const std::string& text) { said.push_back(text); };
    world.app->openTest();
    for (const auto& name : entryNames(tmp.path())) {
      if (name.starts_with("Tallowmere Test ")) practice = tmp / name;
    }
    world.showFolder(Url::file(practice, true));
  }
  std::string path(const std::string& below) const { return practice + "/" + below; }
  // The item of the status menu with this title, as the user sees it on opening the menu.
  std::shared_ptr<MenuItem> menuItem(const std::string& title) {
    world.bar.item()->open();
    const auto item = world.bar.item()->item(title);
    if (!item) throw std::invalid_argument("no menu item " + title);
    return item;
  }
  bool saidEver(const std::string& text) const {
    return std::find(said.begin(), said.end(), text) != said.end();
  }
  // Down the cascade from the file manager's "Clients" to Juniper Studio/2026.
  void walkDown() {
    world.dragOnto("Sample.txt", "Clients");
    ASSERT_EQ(world.app->cascade().views().size(), 1u) << world.status();
    world.rest(0, "Juniper Studio", 0.25);
    ASSERT_EQ(world.app->cascade().views().size(), 2u) << world.status();
    world.rest(1, "2026", 0.25);
    ASSERT_EQ(world.app->cascade().views().size(), 3u) << world.status();
  }

  StateFolder state;
  TemporaryFolder tmp;
  World world;
  std::string practice;
  std::vector<std::string> said;
};

TEST_F(Road, OneDropFromPressToUndo) {
  walkDown();
  EXPECT_TRUE(saidEver("Folder detected"));
  EXPECT_TRUE(saidEver("Showing folder level 1"));
  EXPECT_EQ(world.status(), "Showing folder level 3");
  const Rect first = world.app->cascade().panels()[0]->frame();
  const Point opened = world.files->centre("Clients");
  EXPECT_EQ(first.minX(), opened.x + 23) << "the first card opens beside the pointer";

  world.rest(2, "Invoices", 0.1);
  EXPECT_TRUE(world.release());
  EXPECT_EQ(world.status(), "Moved file");
  EXPECT_TRUE(std::filesystem::exists(path("Clients/Juniper Studio/2026/Invoices/Sample.txt")));
  EXPECT_FALSE(std::filesystem::exists(path("Sample.txt")));
  ASSERT_TRUE(world.app->filer().receipt());
  EXPECT_FALSE(world.app->cascade().views().empty());
  world.wait(0.6);
  EXPECT_FALSE(world.app->cascade().views().empty());
  world.wait(0.1);
  EXPECT_TRUE(world.app->cascade().views().empty()) << "closed 0.65 s after the drop";

  EXPECT_TRUE(world.bar.item()->choose("Undo Last Move"));
  EXPECT_EQ(world.status(), "Restoring\u2026");
  world.settle();
  EXPECT_EQ(world.status(), "Move undone");
  EXPECT_TRUE(std::filesystem::exists(path("Sample.txt")));
  EXPECT_FALSE(std::filesystem::exists(path("Clients/Juniper Studio/2026/Invoices/Sample.txt")));
  EXPECT_TRUE(world.bar.item()->item("Reveal Last Drop")->enabled);
  EXPECT_NO_THROW(menuItem("Undo Last Move or Copy"));
}

TEST_F(Road, CtrlCopiesAndAChangedFolderCopyIsKept) {
  world.hand->control = true;
  world.services.setModifiers(Modifier::copy);
  const std::string data = tmp / "data";
  makeFolders(data);
  const ScopedEnvironment dataHome("XDG_DATA_HOME", data);
  walkDown();
  world.rest(2, "Receipts", 0.1);
  EXPECT_TRUE(world.release());
  EXPECT_EQ(world.status(), "Copied file");
  EXPECT_TRUE(std::filesystem::exists(path("Sample.txt")));
  world.wait(0.7);
  EXPECT_TRUE(world.bar.item()->choose("Undo Last Copy"));
  world.settle();
  EXPECT_EQ(world.status(), "Copy moved to Trash");
  EXPECT_FALSE(menuItem("Reveal Last Drop")->enabled) << "nothing left to reveal";

  // A folder copied, then a hidden file added inside the copy: the undo keeps it.
  world.files->refresh();
  world.dragOnto("Sample Folder", "Clients");
  world.rest(0, "Archive", 0.05);
  EXPECT_TRUE(world.release());
  EXPECT_EQ(world.status(), "Copied folder");
  writeFile(path("Clients/Archive/Sample Folder/Notes/.secret"), "x");
  world.wait(0.7);
  EXPECT_TRUE(world.bar.item()->choose("Undo Last Copy"));
  world.settle();
  EXPECT_EQ(world.status(), "Undo cancelled");
  EXPECT_EQ(world.services.alerts().back().text,
            "The copy changed after the drop. It has been left in place.");
  EXPECT_TRUE(std::filesystem::exists(path("Clients/Archive/Sample Folder")));
}

TEST_F(Road, AMoveToAnotherVolumeFailsAndKeepsTheEarlierReceipt) {
  walkDown();
  world.rest(2, "Invoices", 0.1);
  EXPECT_TRUE(world.release());
  world.wait(0.7);
  ASSERT_TRUE(world.app->filer().receipt());
  const auto earlier = world.app->filer().receipt()->output();

  SmallVolume usb(path("Clients/USB"), 1024); // another volume inside the practice tree
  if (!usb.mounted()) GTEST_SKIP() << "mounting a small volume needs the administrator";
  makeFolders(path("Clients/USB/Inbox"));
  world.files->refresh();
  world.dragOnto("Sample Folder", "Clients");
  world.rest(0, "USB", 0.25);
  ASSERT_EQ(world.app->cascade().views().size(), 2u) << world.status();
  world.rest(1, "Inbox", 0.05);
  EXPECT_TRUE(world.release());
  EXPECT_EQ(world.status(), "Transfer failed");
  EXPECT_EQ(world.services.alerts().back().text,
            "Moves are limited to one volume. Choose Copy instead.");
  EXPECT_TRUE(world.app->cascade().views().empty());
  ASSERT_TRUE(world.app->filer().receipt());
  EXPECT_EQ(world.app->filer().receipt()->output(), earlier);
  EXPECT_TRUE(menuItem("Undo Last Move")->enabled) << "the earlier drop stays undoable";
  EXPECT_TRUE(std::filesystem::exists(path("Sample Folder/Notes/Welcome.txt")));
}

TEST_F(Road, ASecondDropWaitsAndASlowOneClosesTheCascadeFirst) {
  walkDown();
  world.loop.hold(SimLoop::globalLabel);
  world.rest(2, "Invoices", 0.05);
  EXPECT_TRUE(world.release());
  EXPECT_EQ(world.status(), "Moving\u2026");
  EXPECT_FALSE(world.app->cascade().accept(Url::file(path("Sample Folder"), true),
                                           Url::file(path("Clients/Archive"), true),
                                           DragOperation::move))
      << "a second drop is refused while the first runs";
  world.wait(0.75);
  EXPECT_FALSE(world.app->cascade().views().empty());
  world.wait(0.1);
  EXPECT_TRUE(world.app->cascade().views().empty()) << "closed at 0.8 s while still running";
  world.loop.release(SimLoop::globalLabel);
  world.settle();
  EXPECT_EQ(world.status(), "Moved file");
  EXPECT_TRUE(world.app->filer().receipt());
}

TEST_F(Road, AFileCardShowsTheFiledItemWithNow) {
  writeFile(path("Clients/Northwind/one.txt"));
  writeFile(path("Clients/Northwind/two.txt"));
  world.files->refresh();
  world.dragOnto("Sample.txt", "Clients");
  world.rest(0, "Northwind", 0.25);
  ASSERT_EQ(world.app->cascade().views().size(), 2u);
  const auto rows = world.app->cascade().views()[1]->rows.size();
  world.rest(1, "one.txt", 0.05);
  EXPECT_TRUE(world.release());
  const Destination& card = *world.app->cascade().views().at(1);
  EXPECT_EQ(card.rows.size(), rows);
  EXPECT_EQ(card.rows[0].title, "Sample.txt");
  EXPECT_EQ(card.rows[0].date, "Now");
  EXPECT_EQ(card.selected(), 0);
}

} // namespace
} // namespace tallowmere::testing
