#include "platform/desktop.h"
#include "platform/qt/qt_panels.h"
#include "platform/qt/screen_space.h"
#include "tests/qt/recording_view.h"
#include "tests/qt/wait.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

namespace tallowmere::testing {
namespace {

PanelSettings cardSettings() {
  PanelSettings settings;
  settings.borderless = true;
  settings.nonActivating = true;
  settings.level = WindowLevel::floating;
  settings.ignoresCycle = true;
  settings.clearBackground = true;
  settings.backdrop = Backdrop{12};
  settings.dropTypes = {std::string(DragType::fileURL)};
  return settings;
}

double primaryBottom() {
  const QRect geometry = QGuiApplication::primaryScreen()->geometry();
  return geometry.y() + geometry.height();
}

TEST(QtScreenSpace, FlipsAboutThePrimaryScreensBottomEdge) {
  const double bottom = primaryBottom();
  EXPECT_EQ(toQt(Rect{{100, 200}, {174, 60}}), QRectF(100, bottom - 260, 174, 60));
  EXPECT_EQ(fromQt(QRectF(100, bottom - 260, 174, 60)), (Rect{{100, 200}, {174, 60}}));
  EXPECT_EQ(fromQt(QPointF(5, bottom)), (Point{5, 0}));
  EXPECT_EQ(toQt(Point{5, 10}), QPointF(5, bottom - 10));
}

struct Fixture : ::testing::Test {
  QtPanels panels;
  std::shared_ptr<RecordingView> view = std::make_shared<RecordingView>();
  std::unique_ptr<Panel> panel =
      panels.makeFloatingCard(view, {{100, 200}, {174, 80}}, cardSettings());
  QWidget& widget = *static_cast<QtPanel&>(*panel).widget();
  QMimeData files;

  Fixture() { files.setUrls({QUrl::fromLocalFile("/tmp/a.txt")}); }

  void enter(QPoint at, const QMimeData& data,
             Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction) {
    QDragEnterEvent event(at, actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
    lastAccepted = event.isAccepted();
    lastAction = event.dropAction();
  }
  void move(QPoint at) {
    QDragMoveEvent event(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton,
                         Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
    lastAccepted = event.isAccepted();
    lastAction = event.dropAction();
  }
  bool drop(QPoint at) {
    QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &files, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
    lastAction = event.dropAction();
    return event.isAccepted();
  }
  void leave() {
    QDragLeaveEvent event;
    QCoreApplication::sendEvent(&widget, &event);
  }

  bool lastAccepted = false;
  Qt::DropAction lastAction = Qt::IgnoreAction;
};

using QtPanelTest = Fixture;

TEST_F(QtPanelTest, IsAFramelessToolWindowOnTopThatTakesNoFocus) {
  const Qt::WindowFlags flags = widget.windowFlags();
  EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
  EXPECT_TRUE(flags & Qt::FramelessWindowHint);
  EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
  EXPECT_TRUE(widget.testAttribute(Qt::WA_ShowWithoutActivating));
  EXPECT_TRUE(widget.testAttribute(Qt::WA_TranslucentBackground));
  EXPECT_TRUE(widget.acceptDrops());
  EXPECT_FALSE(widget.isVisible());
}

TEST_F(QtPanelTest, StandsAtItsFrameAndMapsViewRectanglesToTheScreen) {
  const double bottom = primaryBottom();
  EXPECT_EQ(widget.geometry(), QRect(100, static_cast<int>(bottom) - 280, 174, 80));
  panel->setFrame({{300, 400}, {222, 130}}, true);
  EXPECT_EQ(widget.geometry(), QRect(300, static_cast<int>(bottom) - 530, 222, 130));
  EXPECT_EQ(view->frame(), (Rect{{0, 0}, {222, 130}}));
  // A row 25 high at the card's top: its bottom edge lies 25 below the panel's top.
  EXPECT_EQ(panel->rectToScreen({{0, 0}, {222, 25}}), (Rect{{300, 505}, {222, 25}}));
  panel->showWithoutActivating();
  EXPECT_TRUE(widget.isVisible());
  ASSERT_TRUE(waitUntil([&] { return view->draws > 0; }));
  panel->hide();
  EXPECT_FALSE(widget.isVisible());
}

TEST_F(QtPanelTest, DragCallbacksArriveInTheViewsFlippedCoordinates) {
  view->target = {{0, 30}, {174, 25}};
  enter({10, 5}, files);
  EXPECT_TRUE(lastAccepted); // the enter is taken so that the moves follow
  move({20, 40});
  EXPECT_TRUE(lastAccepted);
  EXPECT_EQ(lastAction, Qt::MoveAction);
  move({20, 70});
  EXPECT_FALSE(lastAccepted);
  ASSERT_GE(view->calls.size(), 3u);
  EXPECT_EQ(view->calls[0].name, "entered");
  EXPECT_EQ(view->calls[0].at, (Point{10, 5}));
  EXPECT_EQ(view->calls[1].at, (Point{20, 40}));
  leave();
  EXPECT_EQ(view->calls.back().name, "exited");
}

TEST_F(QtPanelTest, OnlyDragsOfFileUrlsOfThisMachineReachTheView) {
  QMimeData text;
  text.setText("hello");
  enter({10, 10}, text);
  EXPECT_FALSE(lastAccepted);
  QMimeData remote;
  remote.setUrls({QUrl("https://example.org/a.txt"), QUrl("file://elsewhere/a.txt")});
  enter({10, 10}, remote);
  EXPECT_FALSE(lastAccepted);
  EXPECT_TRUE(view->calls.empty());
}

// The drag as the X server delivers it: the sender's own text/uri-list entry.
void carry(QMimeData& data, const char* entry) {
  data.setData(QStringLiteral("text/uri-list"), QByteArray(entry) + "\r\n");
}

TEST_F(QtPanelTest, ADragWhoseAddressCouldNameAnotherFileIsNotAccepted) {
  for (const char* entry :
       {"file:///tmp/a%00b", "file://elsewhere/tmp/a", "file:///tmp/a%2Fb", "file:///tmp/b/../a"}) {
    SCOPED_TRACE(entry);
    QMimeData data;
    carry(data, entry);
    enter({30, 40}, data);
    EXPECT_FALSE(lastAccepted) << entry;
  }
  EXPECT_TRUE(view->calls.empty());
}

TEST_F(QtPanelTest, ADraggedAddressArrivesAsTheSendersPath) {
  const std::pair<const char*, std::string> cases[] = {
      {"file://localhost/tmp/a.txt", "/tmp/a.txt"},
      {"file:///tmp/odd%FFname", "/tmp/odd\xFFname"},
      {"file:///tmp/My%20Docs/", "/tmp/My Docs"},
  };
  for (const auto& [entry, path] : cases) {
    SCOPED_TRACE(entry);
    carry(files, entry);
    view->dropped.clear();
    enter({30, 40}, files);
    EXPECT_TRUE(lastAccepted) << entry;
    EXPECT_TRUE(drop({30, 40})) << entry;
    ASSERT_EQ(view->dropped.size(), 1u) << entry;
    EXPECT_EQ(view->dropped.front().path(), path) << entry;
  }
}

TEST_F(QtPanelTest, ARestingDragIsUpdatedAgainAtTheLastPositionUntilItLeaves) {
  enter({30, 40}, files);
  const std::size_t before = view->count("updated");
  ASSERT_TRUE(waitUntil([&] { return view->count("updated") >= before + 3; }));
  EXPECT_EQ(view->calls.back().at, (Point{30, 40}));
  leave();
  const std::size_t after = view->count("updated");
  bool later = false;
  QTimer::singleShot(4 * QtPanels::periodicInterval, [&] { later = true; });
  ASSERT_TRUE(waitUntil([&] { return later; }));
  EXPECT_EQ(view->count("updated"), after);
}

TEST_F(QtPanelTest, ADropOnAnOfferingViewIsPreparedPerformedAndEnded) {
  enter({30, 40}, files);
  EXPECT_TRUE(drop({30, 40}));
  EXPECT_EQ(lastAction, Qt::MoveAction);
  ASSERT_EQ(view->dropped.size(), 1u);
  EXPECT_EQ(view->dropped.front().path(), "/tmp/a.txt");
  EXPECT_EQ(view->count("prepare"), 1u);
  EXPECT_EQ(view->count("perform"), 1u);
  EXPECT_EQ(view->calls.back().name, "ended");
}

TEST_F(QtPanelTest, ADropWhereTheViewOffersNothingIsRefusedWithoutPerforming) {
  view->target = {{0, 0}, {10, 10}};
  enter({30, 40}, files);
  EXPECT_FALSE(drop({30, 40}));
  EXPECT_EQ(view->count("perform"), 0u);
  EXPECT_EQ(view->count("exited"), 1u);
  EXPECT_EQ(view->calls.back().name, "ended");
}

TEST_F(QtPanelTest, ACopyOnlySourceGetsACopy) {
  view->offer = DragOperation::copy | DragOperation::move;
  enter({30, 40}, files, Qt::CopyAction);
  EXPECT_TRUE(lastAccepted);
  EXPECT_EQ(lastAction, Qt::CopyAction);
}

// As when the controller closes the whole cascade from inside the drop.
TEST_F(QtPanelTest, APanelDestroyedDuringItsOwnDropFinishesTheDropSafely) {
  enter({30, 40}, files);
  RecordingView& seen = *view;
  std::weak_ptr<RecordingView> weak = view;
  view->onPerform = [&] { panel.reset(); };
  view.reset();
  EXPECT_TRUE(drop({30, 40}));
  EXPECT_EQ(seen.calls.back().name, "ended");
  EXPECT_EQ(seen.window, nullptr);
  ASSERT_TRUE(waitUntil([&] { return weak.expired(); }));
}

} // namespace
} // namespace tallowmere::testing
