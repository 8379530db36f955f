// The recent drops: each undone on its own, after the program was started again too, by the
// same rules as the last drop's undo; and the history's file, damaged or too large.
#include "app/drop_history.h"
#include "tests/app/app_fixture.h"
#include "tests/support/scoped_environment.h"

#include <filesystem>

namespace tallowmere::testing {
namespace {

class History : public AppTest {
protected:
  void SetUp() override {
    root = tree_("root", {"Dest", "Other"});
    from = tree_("from", {"first.txt", "second.txt", "Project"});
    writeFile(tmp / "from/Project/inside.txt", "inside");
    launch();
  }

  // Drops the item into the folder below root, as the cascade takes it.
  void drop(const Url& item, const Url& into, DragOperationMask operation) {
    openAt(root, {400, 500});
    ASSERT_TRUE(app->cascade().accept(item, into, operation));
    loop.drain();
    app->cascade().closeTree();
    desktop.release();
  }

  // The program ends and starts again on the same settings and state.
  void restart() {
    app->cascade().closeTree();
    loop.drain();
    app.reset();
    app = App::create({loop, desktop, tree, fs, panels, bar, services, windows});
    app->applicationDidFinishLaunching();
  }

  // The "Recent Drops" entry whose title starts so, as the menu shows it now; throws when none.
  const Menu& entry(const std::string& start) {
    const auto drops = titled(bar.item()->open(), "Recent Drops");
    if (!drops || !drops->submenu) throw std::invalid_argument("no Recent Drops");
    for (const auto& item : drops->submenu->items) {
      if (item->title.starts_with(start) && item->submenu) return *item->submenu;
    }
    throw std::invalid_argument("no drop " + start);
  }
  std::vector<std::string> entryTitles() {
    std::vector<std::string> titles;
    for (const auto& item : titled(bar.item()->open(), "Recent Drops")->submenu->items)
      titles.push_back(item->title);
    return titles;
  }
  bool undoable(const std::string& start) { return titled(entry(start), "Undo")->enabled; }
  void undo(const std::string& start) {
    const auto item = titled(entry(start), "Undo");
    ASSERT_TRUE(item && item->enabled) << start;
    item->action();
    loop.drain();
  }

  Url dest() const { return root.appendingFolder("Dest"); }
  Url other() const { return root.appendingFolder("Other"); }
  Url root = Url::file("/");
  Url from = Url::file("/");
};

TEST_F(History, AnOlderDropIsUndoneAfterARestartAndTheNewerStaysUndoable) {
  drop(from.appendingFile("first.txt"), dest(), DragOperation::move);
  drop(from.appendingFile("second.txt"), other(), DragOperation::move);
  EXPECT_EQ(entryTitles().size(), 2u);
  EXPECT_TRUE(entryTitles()[0].starts_with("second.txt \u2192 Other \u00B7 ")) << entryTitles()[0];
  EXPECT_TRUE(entryTitles()[1].starts_with("first.txt \u2192 Dest \u00B7 ")) << entryTitles()[1];

  restart();
  ASSERT_EQ(entryTitles().size(), 2u);
  EXPECT_TRUE(menuItem("Undo Last Move").enabled) << "the last drop of the earlier run";
  EXPECT_TRUE(menuItem("Reveal Last Drop").enabled);
  undo("first.txt");
  EXPECT_EQ(diagnostics(), "Move undone");
  EXPECT_TRUE(std::filesystem::exists(tmp / "from/first.txt"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "root/Dest/first.txt"));
  EXPECT_FALSE(undoable("first.txt"));
  EXPECT_FALSE(titled(entry("first.txt"), "Undone")->enabled) << "says it was undone";
  EXPECT_TRUE(undoable("second.txt"));
  EXPECT_TRUE(menuItem("Undo Last Move").enabled) << "the newest is still the last drop";

  // Revealing an entry shows where its item is now: back in its folder.
  titled(entry("first.txt"), "Reveal")->action();
  ASSERT_EQ(services.revealed().size(), 1u);
  EXPECT_EQ(services.revealed()[0], std::vector<std::string>{tmp / "from/first.txt"});

  // The last drop's own item undoes the newest, which the history then shows undone.
  EXPECT_TRUE(bar.item()->choose("Undo Last Move"));
  loop.drain();
  EXPECT_TRUE(std::filesystem::exists(tmp / "from/second.txt"));
  EXPECT_FALSE(undoable("second.txt"));
  EXPECT_FALSE(menuItem("Undo Last Move or Copy").enabled);

  restart();
  EXPECT_FALSE(undoable("first.txt"));
  EXPECT_FALSE(undoable("second.txt"));
  EXPECT_FALSE(app->filer().receipt());
}

TEST_F(History, AReplacedItemIsRefusedAndStaysListedAsNotUndoable) {
  drop(from.appendingFile("first.txt"), dest(), DragOperation::move);
  drop(from.appendingFile("second.txt"), other(), DragOperation::move);
  restart();
  // Another file now stands where the first one was filed.
  std::filesystem::remove(tmp / "root/Dest/first.txt");
  writeFile(tmp / "root/Dest/first.txt", "someone else's");
  undo("first.txt");
  EXPECT_EQ(diagnostics(), "Undo cancelled");
  ASSERT_FALSE(services.alerts().empty());
  EXPECT_EQ(services.alerts().back().text, "The dropped item was replaced. Undo was cancelled.");
  EXPECT_EQ(readFile(tmp / "root/Dest/first.txt"), "someone else's");
  EXPECT_FALSE(undoable("first.txt"));
  const auto said =
      titled(entry("first.txt"), "The dropped item was replaced. Undo was cancelled.");
  ASSERT_TRUE(said) << "the entry says why";
  EXPECT_FALSE(said->enabled);
  EXPECT_TRUE(undoable("second.txt")) << "the others stay undoable";

  restart();
  EXPECT_FALSE(undoable("first.txt")) << "refused for good";
  EXPECT_TRUE(titled(entry("first.txt"), "The dropped item was replaced. Undo was cancelled."));
  undo("second.txt");
  EXPECT_TRUE(std::filesystem::exists(tmp / "from/second.txt"));
}

// A refusal that may pass (the name taken in the folder it came from) leaves the entry
// undoable, and once the name is free again the undo goes through.
TEST_F(History, ATakenNameLeavesTheEntryUndoable) {
  drop(from.appendingFile("first.txt"), dest(), DragOperation::move);
  drop(from.appendingFile("second.txt"), other(), DragOperation::move);
  writeFile(tmp / "from/first.txt", "in the way");
  undo("first.txt");
  EXPECT_EQ(services.alerts().back().text,
            "\u201Cfirst.txt\u201D already exists in from. Nothing was replaced.");
  EXPECT_TRUE(undoable("first.txt"));
  std::filesystem::remove(tmp / "from/first.txt");
  restart();
  undo("first.txt");
  EXPECT_EQ(diagnostics(), "Move undone");
  EXPECT_TRUE(std::filesystem::exists(tmp / "from/first.txt"));
}

// A copied folder's undo after a restart compares its digest as the live undo compares the
// snapshot: unchanged, it goes to the Trash; with a file inside edited, which leaves the folder
// itself as it was, it stays.
TEST_F(History, ACopiedFolderIsJudgedAfterARestartAsBefore) {
  const std::string data = tmp / "data";
  makeFolders(data);
  const ScopedEnvironment dataHome("XDG_DATA_HOME", data);
  drop(from.appendingFolder("Project"), dest(), DragOperation::copy);
  drop(from.appendingFolder("Project"), other(), DragOperation::copy);
  restart();
  writeFile(tmp / "root/Other/Project/inside.txt", "edited");
  undo("Project \u2192 Other");
  ASSERT_FALSE(services.alerts().empty());
  EXPECT_EQ(services.alerts().back().text,
            "The copy changed after the drop. It has been left in place.");
  EXPECT_EQ(readFile(tmp / "root/Other/Project/inside.txt"), "edited");
  EXPECT_FALSE(undoable("Project \u2192 Other"));

  undo("Project \u2192 Dest");
  EXPECT_EQ(diagnostics(), "Copy moved to Trash");
  EXPECT_FALSE(std::filesystem::exists(tmp / "root/Dest/Project"));
  EXPECT_TRUE(std::filesystem::exists(data + "/Trash/files/Project/inside.txt"));
  EXPECT_FALSE(titled(entry("Project \u2192 Dest"), "Reveal")->enabled) << "in the Trash";
}

TEST_F(History, ADamagedFileIsAnEmptyHistoryToldOnce) {
  drop(from.appendingFile("first.txt"), dest(), DragOperation::move);
  const std::string good = *services.stateFile("history");
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"other bytes", "not a history at all\n"},
      {"cut short", good.substr(0, good.size() - 9)},
      {"a flipped byte",
       [&] {
         auto bad = good;
         bad[bad.size() / 2] ^= 0x20;
         return bad;
       }()},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    services.setStateFile("history", c.bytes);
    ::testing::internal::CaptureStderr();
    restart();
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(entryTitles(), std::vector<std::string>{"No Drops Yet"});
    EXPECT_FALSE(app->filer().receipt());
    EXPECT_NE(told.find("history"), std::string::npos) << told;
    EXPECT_EQ(told.find('\n'), told.size() - 1) << "one line: " << told;
  }
  // No file at all is no history, and nothing to tell.
  services.setStateFile("history", std::nullopt);
  ::testing::internal::CaptureStderr();
  restart();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(entryTitles(), std::vector<std::string>{"No Drops Yet"});
}

TEST_F(History, TheLastTenDropsAreKeptNewestFirst) {
  for (int i = 0; i < 12; ++i) {
    const std::string name = "n" + std::to_string(i) + ".txt";
    writeFile(tmp / ("from/" + name));
    drop(from.appendingFile(name), dest(), DragOperation::move);
  }
  restart();
  const auto titles = entryTitles();
  ASSERT_EQ(titles.size(), 10u);
  EXPECT_TRUE(titles.front().starts_with("n11.txt")) << titles.front();
  EXPECT_TRUE(titles.back().starts_with("n2.txt")) << titles.back();
}

DropEntry copyOf(std::uint64_t id, std::size_t entries) {
  DropEntry entry;
  entry.id = id;
  entry.when = 1'700'000'000 + static_cast<std::int64_t>(id);
  entry.source = Url::file("/from/Tree " + std::to_string(id), true);
  entry.output = Url::file("/to/Tree " + std::to_string(id), true);
  entry.item = entry.output;
  entry.standing = DropEntry::Standing::undoable;
  DropReceipt::Digest digest(entries);
  for (std::size_t i = 0; i < entries; ++i)
    digest[i] = i * 0x9e3779b97f4a7c15ull % 1'000'003;
  std::sort(digest.begin(), digest.end());
  entry.receipt = std::make_shared<const ReceiptRecord>(
      ReceiptRecord{entry.source, entry.output, false, DropReceipt::Version{}, std::move(digest)});
  return entry;
}

TEST(DropHistoryFile, EntriesReadBackAsWrittenWhateverTheirNames) {
  DropEntry moved;
  moved.id = 7;
  moved.when = -5;
  moved.source = Url::file(std::string("/a\nb\t\"c\\d\x01\xff/na\"me"));
  moved.output = Url::file("/x/ \u00E9t\u00E9\r/na\"me");
  moved.moved = true;
  moved.standing = DropEntry::Standing::refused;
  moved.refusal = "The dropped item was replaced. Undo was cancelled.";
  moved.item = moved.output;
  moved.receipt = std::make_shared<const ReceiptRecord>(
      ReceiptRecord{moved.source, moved.output, true, DropReceipt::Version{}, {}});
  DropEntry trashed = copyOf(3, 5);
  trashed.standing = DropEntry::Standing::undone;
  trashed.item.reset();
  DropEntry unverified;
  unverified.id = 1;
  unverified.standing = DropEntry::Standing::unverified;
  const std::vector<DropEntry> entries{moved, trashed, unverified};
  EXPECT_EQ(DropHistory::decode(DropHistory::encode(entries)), entries);
}

// Ten copies of 100,000 entries fit; a cap below that leaves out the oldest first.
TEST(DropHistoryFile, TheSizeCapLeavesOutTheOldest) {
  std::vector<DropEntry> entries;
  for (std::uint64_t id = 10; id >= 1; --id)
    entries.push_back(copyOf(id, 100'000));
  const auto whole = DropHistory::encode(entries);
  EXPECT_LT(whole.size(), DropHistory::sizeLimit);
  EXPECT_LT(whole.size(), 10u * 100'000u * 8u + 4096u) << "eight bytes an entry, little more";
  EXPECT_EQ(DropHistory::decode(whole).size(), 10u);

  const auto capped = DropHistory::decode(DropHistory::encode(entries, whole.size() / 2));
  ASSERT_EQ(capped.size(), 4u);
  EXPECT_EQ(capped.front().id, 10u);
  EXPECT_EQ(capped.back().id, 7u);
  EXPECT_TRUE(DropHistory::decode(DropHistory::encode(entries, 100)).empty());
}

} // namespace
} // namespace tallowmere::testing
