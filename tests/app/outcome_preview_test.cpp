#include "app/outcome_preview.h"
#include "platform/sim/recording_canvas.h"
#include "tests/app/app_fixture.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/small_volume.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>

namespace tallowmere::testing {
namespace {

using Call = FaultyFileSystem::Call;

// A drag of one file over the cascade on the simulated desktop, the program reaching the
// files through a file system that counts its calls and can place a folder on another volume.
class Preview : public AppTest {
protected:
  void SetUp() override {
    root = tree_("root", {"Dest", "Files", "Other", "Taken", "Void"});
    tree_("root/Files", {"a.txt", "b.txt"});
    from = tree_("from", {"report.txt"});
    writeFile(tmp / "root/Taken/report.txt", "older");
    std::filesystem::create_symlink(tmp / "nowhere", tmp / "root/Void/report.txt");
    faulty.device(tmp / "root/Other", 0xD15C);
  }

  // Launched over the counting file system, the first card open.
  void start() {
    launches.claim();
    app = App::create({loop, desktop, tree, faulty, panels, bar, services, windows, &launches});
    app->applicationDidFinishLaunching();
    openAt(root, {400, 500});
    ASSERT_EQ(app->cascade().views().size(), 1u);
  }

  // The drag of the item rests over the row of a card, and what was asked came back.
  void over(std::size_t depth, int row) {
    const Rect r = rowOnScreen(depth, row);
    const Point at{r.midX(), r.midY()};
    if (panels.dragging())
      panels.moveDrag(at);
    else
      panels.beginDrag({.uris = {item().text()}}, at);
    loop.drain();
  }
  // The column of a row; none when empty.
  std::optional<RowOutcome> column(std::size_t depth, int row) const {
    return card(depth).rows.at(static_cast<std::size_t>(row)).outcome;
  }
  // The texts a card draws.
  std::vector<std::string> texts(std::size_t depth) const {
    RecordingCanvas canvas;
    card(depth).draw(canvas, card(depth).bounds());
    std::vector<std::string> out;
    for (const auto& text : canvas.all<RecordingCanvas::Text>())
      out.push_back(text.text);
    return out;
  }
  // The status calls made of this path.
  std::size_t statuses(const std::string& path) const {
    return static_cast<std::size_t>(
        std::count_if(faulty.log().begin(), faulty.log().end(), [&](const auto& record) {
          return record.call == Call::status && record.path == path;
        }));
  }
  // A transfer ran: it holds its destination before anything else it changes.
  bool transferred() const {
    for (const auto& record : faulty.log()) {
      if (record.call == Call::pin || record.call == Call::renameExclusive ||
          record.call == Call::copy || record.call == Call::makeFolder)
        return true;
    }
    return false;
  }

  Url item() const { return from.appendingFile("report.txt"); }
  Url folder(const std::string& name) const { return root.appendingFolder(name); }

  static constexpr int dest = 0, files = 1, other = 2, taken = 3, dangling = 4;
  FaultyFileSystem faulty{fs};
  Url root = Url::file("/");
  Url from = Url::file("/");
};

TEST_F(Preview, TheRowUnderThePointerSaysWhatAReleaseWouldDo) {
  start();
  const RowOutcome move{"Move", false}, copy{"Copy", false}, copyOnly{"Copy only", false},
      exists{"Exists", true};
  const struct {
    const char* what;
    int row;
    std::uint64_t keys;
    bool alwaysCopy;
    RowOutcome expected;
  } cases[] = {
      {"a plain drag", dest, 0, false, move},
      {"Ctrl held", dest, Modifier::copy, false, copy},
      {"Always Copy", dest, 0, true, copy},
      {"Shift held", dest, Modifier::move, false, move},
      {"another volume", other, 0, false, copyOnly},
      {"another volume, Shift held", other, Modifier::move, false, copyOnly},
      {"another volume, Ctrl held", other, Modifier::copy, false, copy},
      {"another volume, Always Copy", other, 0, true, copy},
      {"the name taken", taken, 0, false, exists},
      {"the name taken, Ctrl held", taken, Modifier::copy, false, exists},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    services.setModifiers(c.keys);
    app->saveCopy(c.alwaysCopy);
    over(0, c.row);
    EXPECT_EQ(column(0, c.row), c.expected);
    const auto drawn = texts(0);
    EXPECT_NE(std::find(drawn.begin(), drawn.end(), c.expected.text), drawn.end());
    for (const int row : {dest, other, taken}) {
      if (row != c.row) {
        EXPECT_FALSE(column(0, row)) << "only the row under the pointer";
      }
    }
  }
  // The keys let go while the pointer rests: the next update says so.
  services.setModifiers(Modifier::copy);
  over(0, dest);
  EXPECT_EQ(column(0, dest), copy);
  services.setModifiers(0);
  app->saveCopy(false);
  over(0, dest);
  EXPECT_EQ(column(0, dest), move);

  // Off the rows, and off the card: no column.
  const Rect strip = panels.panels().at(0)->rectToScreen({{0, 0}, {100, 10}});
  panels.moveDrag({strip.midX(), strip.midY()});
  EXPECT_FALSE(column(0, dest));
  over(0, dest);
  panels.moveDrag({1300, 100});
  EXPECT_FALSE(column(0, dest));
}

TEST_F(Preview, TheColumnStaysEmptyUntilTheAnswerArrives) {
  start();
  loop.hold(OutcomePreview::queueLabel);
  over(0, dest);
  EXPECT_FALSE(column(0, dest));
  const auto drawn = texts(0);
  EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "Move"), drawn.end());
  EXPECT_EQ(card(0).selected(), dest) << "the row is hovered as ever meanwhile";
  const auto* panel = panels.panels().at(0);
  const std::size_t before = panel->redisplays();
  loop.release(OutcomePreview::queueLabel);
  loop.drain();
  EXPECT_EQ(column(0, dest), (RowOutcome{"Move", false}));
  EXPECT_GT(panel->redisplays(), before) << "the card is drawn again with it";
}

TEST_F(Preview, EachRowIsAskedOncePerCascade) {
  start();
  const std::string target = folder("Dest").appendingFile("report.txt").path();
  // Rows passed before any answer is back are asked once as well.
  loop.hold(OutcomePreview::queueLabel);
  over(0, dest);
  over(0, taken);
  over(0, dest);
  loop.release(OutcomePreview::queueLabel);
  loop.drain();
  for (const std::uint64_t keys : {0, 1, 2, 0}) {
    services.setModifiers(keys);
    over(0, dest);
    over(0, taken);
    over(0, other);
  }
  EXPECT_EQ(statuses(target), 1u);
  EXPECT_EQ(statuses(folder("Taken").appendingFile("report.txt").path()), 1u);
  EXPECT_EQ(statuses(folder("Other").appendingFile("report.txt").path()), 1u);
  EXPECT_EQ(statuses(item().path()), 1u) << "the item's volume, once";
  EXPECT_EQ(column(0, other), (RowOutcome{"Copy only", false}));

  // A new cascade asks again.
  panels.moveDrag({1300, 100});
  panels.drop();
  app->cascade().closeTree();
  desktop.release();
  openAt(root, {400, 500});
  over(0, dest);
  EXPECT_EQ(statuses(target), 2u);
  EXPECT_EQ(column(0, dest), (RowOutcome{"Move", false}));
}

TEST_F(Preview, ATakenNameDimsTheRowAndRefusesTheReleaseBeforeAnyTransfer) {
  start();
  over(0, taken);
  ASSERT_EQ(column(0, taken), (RowOutcome{"Exists", true}));
  EXPECT_FALSE(panels.drop()) << "the drop is refused";
  EXPECT_FALSE(transferred()) << "no transfer started";
  EXPECT_FALSE(app->filer().busy());
  EXPECT_TRUE(app->cascade().views().empty());
  EXPECT_EQ(diagnostics(), "Transfer failed");
  const std::string refusal =
      "\u201Creport.txt\u201D already exists in Taken. Nothing was replaced.";
  ASSERT_EQ(services.alerts().size(), 1u);
  EXPECT_EQ(services.alerts()[0].text, refusal);
  EXPECT_EQ(readFile(tmp / "root/Taken/report.txt"), "older");
  EXPECT_TRUE(std::filesystem::exists(item().path()));

  // Before the answer, the transfer refuses the same drop in the same words.
  desktop.release();
  openAt(root, {400, 500});
  loop.hold(OutcomePreview::queueLabel);
  over(0, taken);
  EXPECT_FALSE(column(0, taken));
  EXPECT_TRUE(panels.drop()) << "taken, then refused by the transfer";
  loop.drain();
  EXPECT_TRUE(transferred());
  ASSERT_EQ(services.alerts().size(), 2u);
  EXPECT_EQ(services.alerts()[1].text, refusal);
}

// A link to nothing takes the name as well: the exclusive rename would refuse it, in its own
// words.
TEST_F(Preview, ALinkToNothingTakesTheNameAsTheRenameWouldSay) {
  start();
  over(0, dangling);
  ASSERT_EQ(column(0, dangling), (RowOutcome{"Exists", true}));
  EXPECT_FALSE(panels.drop());
  EXPECT_FALSE(transferred());
  ASSERT_EQ(services.alerts().size(), 1u);
  EXPECT_EQ(services.alerts()[0].text, "An item with that name already exists.");

  desktop.release();
  openAt(root, {400, 500});
  loop.hold(OutcomePreview::queueLabel);
  over(0, dangling);
  EXPECT_TRUE(panels.drop());
  loop.drain();
  ASSERT_EQ(services.alerts().size(), 2u);
  EXPECT_EQ(services.alerts()[1].text, services.alerts()[0].text) << "as the transfer says it";
  EXPECT_TRUE(std::filesystem::is_symlink(tmp / "root/Void/report.txt"));
}

TEST_F(Preview, AFiledItemShowsNowAfterTheDrop) {
  start();
  over(0, files);
  loop.advance(0.2); // the dwell opens the card of files
  loop.drain();
  ASSERT_EQ(app->cascade().views().size(), 2u);
  ASSERT_TRUE(card(1).rows.at(0).detail);
  over(1, 1);
  EXPECT_EQ(column(1, 1), (RowOutcome{"Move", false})) << "a file row files into its folder";
  EXPECT_TRUE(panels.drop());
  loop.drain();
  EXPECT_EQ(diagnostics(), "Moved file");
  EXPECT_EQ(card(1).rows.at(0).date, "Now");
  const auto drawn = texts(1);
  EXPECT_NE(std::find(drawn.begin(), drawn.end(), "Now"), drawn.end());
  EXPECT_EQ(std::find(drawn.begin(), drawn.end(), "Move"), drawn.end())
      << "once taken, the drop's outcome is no longer a preview";
}

// On a real second volume, a plain release is refused by the transfer as before, and a copy
// goes through.
TEST_F(Preview, AnotherVolumeTakesOnlyACopy) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a second volume needs the administrator";
  const SmallVolume volume(tmp / "root/Mounted", 256);
  if (!volume.mounted()) GTEST_SKIP() << "no tmpfs could be mounted here";
  makeFolders(tmp / "root/Mounted/Inside");
  start();
  constexpr int mounted = 2; // Dest, Files, Mounted, Other, Taken, Void
  ASSERT_EQ(card(0).rows.at(mounted).title, "Mounted");
  over(0, mounted);
  EXPECT_EQ(column(0, mounted), (RowOutcome{"Copy only", false}));
  EXPECT_TRUE(panels.drop());
  loop.drain();
  ASSERT_EQ(services.alerts().size(), 1u);
  EXPECT_EQ(services.alerts()[0].text, "Moves are limited to one volume. Choose Copy instead.");

  desktop.release();
  openAt(root, {400, 500});
  services.setModifiers(Modifier::copy);
  over(0, mounted);
  EXPECT_EQ(column(0, mounted), (RowOutcome{"Copy", false}));
  EXPECT_TRUE(panels.drop());
  loop.drain();
  EXPECT_EQ(diagnostics(), "Copied file");
  EXPECT_TRUE(std::filesystem::exists(tmp / "root/Mounted/report.txt"));
  app->cascade().closeTree();
}

} // namespace
} // namespace tallowmere::testing
