#include "platform/sim/sim_hand.h"

#include "finder/finder_probe.h"
#include "finder/served.h"
#include "platform/posix/posix_file_system.h"
#include "platform/sim/sim_element_tree.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

constexpr std::int32_t finderPid = 301;
constexpr Size cardSize{174, 200};

// A view that tells which drag callbacks reached it and what the drag said in them.
class RecordingView final : public PanelView {
public:
  struct Call {
    std::string what;
    Point at; // view coordinates
    DragOperationMask source = DragOperation::none;
    std::vector<Url> urls;
    bool operator==(const Call&) const = default;
  };

  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame) override { frame_ = frame; }
  void setWindow(Panel*) override {}
  void draw(Canvas&, const Rect&) override {}
  bool acceptsFirstMouse() const override { return true; }
  void scrollWheel(const WheelEvent&) override {}
  bool wantsPeriodicDraggingUpdates() const override { return false; }
  DragOperationMask draggingEntered(DragInfo& info) override { return note("entered", info); }
  DragOperationMask draggingUpdated(DragInfo& info) override { return note("updated", info); }
  void draggingExited(DragInfo& info) override { note("exited", info); }
  bool prepareForDragOperation(DragInfo& info) override { return note("prepare", info) != 0; }
  bool performDragOperation(DragInfo& info) override { return note("perform", info) != 0; }
  void draggingEnded(DragInfo& info) override { note("ended", info); }

  std::vector<std::string> names() const {
    std::vector<std::string> list;
    for (const auto& call : calls)
      list.push_back(call.what);
    return list;
  }

  std::vector<Call> calls;

private:
  DragOperationMask note(const std::string& what, DragInfo& info) {
    calls.push_back({what, info.convertToView(info.draggingLocation()), info.sourceOperationMask(),
                     info.readFileURLs()});
    return DragOperation::move;
  }

  Rect frame_;
};

struct Opened {
  std::string path;
  Point at;
  bool operator==(const Opened&) const = default;
};

// The folder, made before the file manager shows it.
struct Folder {
  Folder() {
    makeFolders(tmp / "Clients/Acme");
    writeFile(tmp / "report.txt");
  }
  TemporaryFolder tmp;
};

// A file manager showing the folder, watched by the real probe; when the probe reports a
// folder, a card opens beside the pointer, as the controller opens one.
struct World : Folder {
  World() {
    desktop.setTrusted(true);
    probe->status = [this](const std::string& text) { statuses.push_back(text); };
    probe->open = [this](const Url& folder, Point at) {
      opens.push_back({folder.path(), at});
      PanelSettings settings;
      settings.dropTypes = {std::string(DragType::fileURL)};
      card = panels.makeFloatingCard(view, {{at.x + 12, at.y - 100}, cardSize}, settings);
      card->showWithoutActivating();
    };
    probe->occupied = [this] { return card != nullptr; };
    probe->start();
  }

  // Picks up report.txt and pauses over the folder Clients until the card is open.
  void dragOntoClients() {
    hand.press("report.txt");
    hand.glide(files.centre("Clients"), 0.2);
    loop.advance(0.2);
    loop.drain();
    ASSERT_NE(card, nullptr);
  }
  // A point of the open card, in screen coordinates, from its top left.
  Point onCard(double x, double y) const {
    const Rect frame = card->frame();
    return {frame.minX() + x, frame.maxY() - y};
  }
  Url report() const { return Url::file(tmp / "report.txt"); }

  PosixFileSystem fs;
  SimLoop loop;
  SimDesktop desktop;
  SimElementTree tree;
  SimPanels panels{loop};
  SimFileManager files{desktop, tree, fs, {std::string(finderIdentifier), finderPid}, tmp.url()};
  SimHand hand{loop, panels, files};
  std::shared_ptr<FinderProbe> probe = FinderProbe::create(loop, desktop, tree, fs);
  std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
  std::unique_ptr<Panel> card;
  std::vector<std::string> statuses;
  std::vector<Opened> opens;
};

TEST(Hand, APausedDragOverAFolderIconOpensItOnce) {
  World w;
  w.probe->occupied = [] { return false; }; // an open card would keep it from looking anyway
  w.hand.press("report.txt");
  EXPECT_EQ(w.hand.dragged(), std::nullopt) << "a press alone drags nothing";
  w.hand.glide(w.files.centre("Clients"), 0.2);
  EXPECT_EQ(w.hand.dragged(), w.report());
  EXPECT_EQ(w.desktop.dragTypes(), std::vector<std::string>{std::string(DragType::fileURL)});
  EXPECT_EQ(w.probe->state().gesture, FinderProbe::Gesture::dragging);
  EXPECT_EQ(w.loop.submitted(FinderProbe::workerLabel), 0u) << "no pause on the way";

  w.loop.advance(0.2);
  w.loop.drain();
  const Point centre = w.files.centre("Clients");
  EXPECT_EQ(w.opens, (std::vector<Opened>{{w.tmp / "Clients", centre}}));
  EXPECT_EQ(w.statuses, std::vector<std::string>{"Folder detected"});

  w.loop.advance(1.0);
  w.loop.drain();
  EXPECT_EQ(w.opens.size(), 1u) << "the same pause is not tested twice";
}

TEST(Hand, OneMotionReachesTheCardAndDropsTheItemThere) {
  World w;
  ASSERT_NO_FATAL_FAILURE(w.dragOntoClients());
  EXPECT_TRUE(w.view->calls.empty()) << "the card opened beside the pointer, not under it";

  w.hand.moveTo(w.onCard(60, 40));
  EXPECT_EQ(w.panels.offered(), DragOperation::move);
  w.hand.moveTo(w.onCard(60, 50));
  const bool taken = w.hand.release();

  EXPECT_TRUE(taken);
  const auto all = DragOperation::copy | DragOperation::generic | DragOperation::move;
  const std::vector<Url> item{w.report()};
  ASSERT_EQ(w.view->names(),
            (std::vector<std::string>{"entered", "updated", "prepare", "perform", "ended"}));
  EXPECT_EQ(w.view->calls[0], (RecordingView::Call{"entered", {60, 40}, all, item}));
  EXPECT_EQ(w.view->calls[1].at, (Point{60, 50}));
  EXPECT_EQ(w.view->calls[3], (RecordingView::Call{"perform", {60, 50}, all, item}));
  EXPECT_FALSE(w.panels.dragging());
  EXPECT_EQ(w.desktop.pressedButtons(), 0u);
  EXPECT_EQ(w.probe->state().gesture, FinderProbe::Gesture::idle)
      << "the monitor saw the button come up";
  EXPECT_EQ(w.hand.dragged(), std::nullopt);
}

TEST(Hand, ReleasingOutsideEveryPanelEndsTheDragWithoutADrop) {
  World w;
  w.hand.control = true;
  ASSERT_NO_FATAL_FAILURE(w.dragOntoClients());
  w.hand.moveTo(w.onCard(60, 40));
  const Rect window = w.files.window();
  w.hand.moveTo({window.minX() + 20, window.minY() + 20});
  EXPECT_FALSE(w.hand.release());

  EXPECT_EQ(w.view->names(), (std::vector<std::string>{"entered", "exited", "ended"}));
  EXPECT_EQ(w.view->calls[0].source, DragOperation::copy) << "Ctrl leaves copying alone";
  EXPECT_FALSE(w.panels.dragging());
  EXPECT_EQ(w.desktop.pressedButtons(), 0u);

  // A press beside every icon drags nothing, whatever the drag still carried.
  w.hand.press(Point{window.maxX() - 5, window.minY() + 5});
  w.hand.moveBy(40, 0);
  EXPECT_EQ(w.hand.dragged(), std::nullopt);
  EXPECT_FALSE(w.panels.dragging());
  EXPECT_TRUE(w.hand.pressed());
  EXPECT_FALSE(w.hand.release());
}

TEST(Hand, ShiftLeavesTheDragAllowingMovesAlone) {
  World w;
  w.hand.shift = true;
  ASSERT_NO_FATAL_FAILURE(w.dragOntoClients());
  w.hand.moveTo(w.onCard(60, 40));
  EXPECT_TRUE(w.hand.release());
  ASSERT_FALSE(w.view->calls.empty());
  EXPECT_EQ(w.view->calls[0].source, DragOperation::generic | DragOperation::move);
}

} // namespace
} // namespace tallowmere::testing
