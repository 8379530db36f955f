// The program in a Wayland session: a file dragged from a native Wayland application into the
// edge zone, down two cards, is filed where it was released, and the history lists it.
#include "tests/wayland/cards_seen.h"
#include "tests/wayland/road.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace tallowmere::testing {
namespace {

constexpr const char* dragToEdge = "Drag to the screen edge";
// A card's first row, below its strip and its padding: the Destinations card's first row is
// the heading of its pinned folders, so the pinned folder is that row on it too.
constexpr int firstRowMiddle = 42;

class ProgramDrag : public WaylandRoad {
protected:
  void SetUp() override {
    WaylandRoad::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    makeFolders(path("home/Pinned/Inner/Deepest"));
    makeFolders(path("config/tallowmere"));
    // Set up before, so that no setup window stands over the screen.
    writeFile(path("config/tallowmere/settings"),
              "setupComplete=true\npinnedFolders[]=\"" + path("home/Pinned") + "\"\n");
    auto environment = clientEnvironment();
    environment.insert(environment.end(),
                       {"HOME=" + path("home"), "XDG_CONFIG_HOME=" + path("config"),
                        "XDG_STATE_HOME=" + path("state"), "XDG_DATA_HOME=" + path("data"),
                        "XDG_CACHE_HOME=" + path("cache"), "TALLOWMERE_DISPLAY_ROUTE=auto"});
    programEnvironment_ = environment;
    program_ = Process::start({TALLOWMERE_PROGRAM}, environment, path("program.log"));
    ASSERT_TRUE(program_);
  }
  void TearDown() override {
    program_.reset();
    WaylandRoad::TearDown();
  }

  // What `tallowmere --status` answers; empty while the program gives no answer.
  std::string status() {
    auto asked =
        Process::start({TALLOWMERE_PROGRAM, "--status"}, programEnvironment_, path("status.log"));
    if (!asked) return {};
    asked->waitForLine([](const auto&) { return false; }, 5000);
    return asked->output();
  }

  // The route the program told it took.
  std::string route() const {
    const std::string log = readText(path("program.log"));
    const std::string told = "display route ";
    const auto at = log.find(told);
    if (at == std::string::npos) return {};
    const auto start = at + told.size();
    return log.substr(start, log.find('\n', start) - start);
  }

  // Waits for that many cards while the pointer rests where it is, trembling by a point as a
  // hand's does, so that the panel under it hears of the drag even when it came after the move.
  std::vector<ScreenRect> waitForCards(std::size_t count) {
    std::vector<ScreenRect> cards;
    const bool xWindows = route() == "xwayland";
    const int x = x_;
    const int y = y_;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int i = 0; std::chrono::steady_clock::now() < deadline; ++i) {
      cards = cardsSeen(*compositor_, folder_.path(), xWindows);
      if (cards.size() >= count) break;
      moveTo(x + i % 2, y);
      if (HasFatalFailure()) break;
    }
    return cards;
  }

  static std::string described(const std::vector<ScreenRect>& cards) {
    std::string text = "cards seen:";
    for (const auto& card : cards)
      text += " " + std::to_string(card.width) + "x" + std::to_string(card.height) + "+" +
              std::to_string(card.x) + "+" + std::to_string(card.y);
    return text + "\n";
  }

  std::unique_ptr<Process> program_;
  std::vector<std::string> programEnvironment_;
};

TEST_P(ProgramDrag, AFileDraggedIntoTheZoneIsFiledTwoCardsDown) {
  ASSERT_TRUE(waitUntil([&] { return status().rfind(dragToEdge, 0) == 0; }, 20000))
      << "status: " << status() << "\n"
      << logs();
  startDrag();
  if (HasFatalFailure()) return;
  // The zone: the screen's last points, on the middle third of its right edge.
  glideTo(Compositor::width - 1, Compositor::height / 2);
  auto cards = waitForCards(1);
  ASSERT_GE(cards.size(), 1u) << "no Destinations card\n" << described(cards) << logs();
  glideTo(cards[0].centreX(), cards[0].y + firstRowMiddle);
  cards = waitForCards(2);
  ASSERT_GE(cards.size(), 2u) << "no card of the pinned folder\n" << described(cards) << logs();
  glideTo(cards[1].centreX(), cards[1].y + firstRowMiddle);
  cards = waitForCards(3);
  ASSERT_GE(cards.size(), 3u) << "no card of its inner folder\n" << described(cards) << logs();
  const int rowY = cards[2].y + firstRowMiddle;
  glideTo(cards[2].centreX(), rowY);
  // A release before the row took the drag would drop it on nothing: where the screen can be
  // seen, the row drawn as taking the drop says it did.
  bool taken = true;
  for (int i = 0; i < 40; ++i) {
    const auto shown = rowHighlighted(*compositor_, folder_.path(), cards[2], rowY);
    taken = !shown || *shown;
    if (taken) break;
    moveTo(cards[2].centreX() + i % 2, rowY);
    if (HasFatalFailure()) return;
  }
  ASSERT_TRUE(taken) << "the row never took the drag\n" << described(cards) << logs();
  release();
  const std::string seen = described(cards);

  const std::string filed = path("home/Pinned/Inner/Deepest/Report.txt");
  EXPECT_TRUE(waitUntil([&] { return std::filesystem::exists(filed); }, 15000))
      << "not filed\n"
      << seen << sourceSays("end", 3000).value_or("the drag did not end") << "\n"
      << logs();
  EXPECT_EQ(readText(filed), "the quarter's figures");
  std::string said;
  EXPECT_TRUE(waitUntil(
      [&] {
        said = status();
        return said.find("Report.txt") != std::string::npos;
      },
      10000))
      << said;
}

INSTANTIATE_TEST_SUITE_P(Compositors, ProgramDrag,
                         ::testing::Values(CompositorKind::sway, CompositorKind::kwin,
                                           CompositorKind::mutter),
                         [](const auto& each) { return std::string(name(each.param)); });

} // namespace
} // namespace tallowmere::testing
