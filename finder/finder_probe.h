#pragma once

#include "finder/finder_hit.h"
#include "platform/desktop.h"
#include "platform/element_tree.h"
#include "platform/file_system.h"
#include "platform/geometry.h"
#include "platform/loop.h"
#include "platform/url.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tallowmere {

// Notices a drag in Finder that pauses over an item, asks FinderHit off the main thread which
// folder lies there, and reports it through the closure slots. Main thread only. Owned
// through a shared_ptr, so that its timer, monitor and queued work can hold it weakly.
//
// The held button is one gesture, moved on only by next():
//   any      --end-->      idle      the button came up (seen or missed), stop(), reset()
//   idle     --press-->    pressed   the monitor saw the button; the timer starts polling
//   pressed  --drag-->     dragging  a drag event, or the pointer beyond dragDistance
//   dragging --ask-->      asked     a pause long enough over a served file manager
//   asked    --unsettle--> dragging  the pointer left the pause, or the controller is occupied
// Any other step leaves the gesture as it is. A hit test on its way is no part of the
// gesture: it may outlive it, and until it is answered no other is asked.
//
// The poll finds the release and the moves that the monitor misses; the moves it reports start
// a pause where they happen, and a pause ends on a timer of its own when its time is reached,
// not at the next poll.
class FinderProbe : public std::enable_shared_from_this<FinderProbe> {
  struct Key {
    explicit Key() = default;
  };

public:
  static constexpr const char* workerLabel = "local.tallowmere.finder-hit";
  // Where the tree learns the dragged-from window as a drag sets out; its answers are dropped.
  static constexpr const char* warmerLabel = "local.tallowmere.finder-warm";
  static constexpr double trackingPeriod = 0.032;
  // The shortest time between two looks at the pointer for the monitor's drag events.
  static constexpr double followPeriod = 0.008;
  static constexpr double dragDistance = 5.0;
  static constexpr double pauseRadius = 7.0;
  static constexpr double fastPause = 0.13;
  static constexpr double slowPause = 0.26;
  static constexpr double answerRadius = 9.0;

  // The loop, desktop, tree and file system must outlive the probe and the work it queues.
  static std::shared_ptr<FinderProbe> create(Loop& loop, Desktop& desktop, ElementTree& tree,
                                             FileSystem& fs);
  FinderProbe(Key, Loop& loop, Desktop& desktop, ElementTree& tree, FileSystem& fs);
  FinderProbe(const FinderProbe&) = delete;
  FinderProbe& operator=(const FinderProbe&) = delete;
  ~FinderProbe();

  enum class Gesture { idle, pressed, dragging, asked };

  // What the probe holds of the gesture, for those who watch it.
  struct State {
    Gesture gesture = Gesture::idle;
    Point anchor;                // where the current pause began
    std::int64_t generation = 0; // moves on whenever a gesture is forgotten
    bool asking = false;         // a hit test is on its way
  };

  // Installs the monitor when trusted and not yet started.
  void start();
  void stop();
  // Forgets the gesture; an answer still on its way will be dropped.
  void reset();
  void requestPermission();
  bool trusted() const { return desktop_.trusted(); }
  bool enabled() const { return monitor_ != nullptr; }
  State state() const { return {gesture_, anchor_, generation_, asking_.has_value()}; }

private:
  enum class Step { end, press, drag, ask, unsettle };
  static Gesture next(Gesture gesture, Step step);

  void handle(MouseEvent event);
  // One poll of the held button; run by the tracking timer, and by the rest timer when a
  // pause may have become long enough.
  void tick();
  void look();
  void notify() const;
  // Where the monitor reported a move of the drag: a pause begins there when it went beyond the
  // radius, at most one look every followPeriod.
  void follow();
  // The rest timer, for the moment the current pause is long enough.
  void armRest();
  void stopRest();
  void warm();
  void inspect(Point p, std::int32_t pid, const Rect& primaryFrame);
  void deliver(const FinderHit::Result& answer, std::int32_t pid, Point p);
  bool isOccupied();
  void report(const std::string& text);
  // Reports the text unless this gesture was told already.
  void tell(std::optional<std::int64_t>& told, const std::string& text);

  Loop& loop_;
  Desktop& desktop_;
  ElementTree& tree_;
  FileSystem& fs_;

  std::unique_ptr<EventMonitor> monitor_;
  Gesture gesture_ = Gesture::idle;
  // Polls the held button; there is one exactly while the gesture is not idle.
  std::shared_ptr<Timer> tracking_;
  Point origin_;
  Point anchor_;
  double stableSince_ = 0;
  // A pause ends on its own timer rather than at the next poll; one while a pause is timed.
  std::shared_ptr<Timer> rest_;
  // A look at the pointer put off by followPeriod, and the time of the last one.
  std::shared_ptr<Timer> follow_;
  double followed_ = -1;
  // Whether the last poll found the controller occupied.
  bool wasOccupied_ = false;
  // Numbers the gestures, so that what belongs to a forgotten one can tell.
  std::int64_t generation_ = 0;
  // The gesture whose hit test is on its way.
  std::optional<std::int64_t> asking_;
  // The gestures told, once each, that their drag offers no file, that the file manager is not
  // read, and that its view cannot be read.
  struct Told {
    std::optional<std::int64_t> noFile, notServed, unreadableView;
  } told_;
  const std::shared_ptr<Queue> worker_;
  const std::shared_ptr<Queue> warmer_;

public:
  // The controller's slots, each called on the main thread through a copy, so that a slot may
  // replace itself or stop the probe while it runs.

  // A folder was found under the paused pointer, now at the point (screen coordinates).
  std::function<void(const Url& folder, Point at)> open;
  // A diagnostic for the controller.
  std::function<void(const std::string& text)> status;
  // After each look at a held button, and when a gesture ends: what follows the drag looks
  // then, and costs nothing while no button is held.
  std::function<void()> looked;
  // True while the controller wants no hit tests; an empty slot answers false.
  std::function<bool()> occupied = [] { return false; };
  // The shorter pause before a hit test.
  bool fast = true;
  // How much longer (or shorter) than the pause above the pointer must rest: the user's hover
  // delay.
  double restScale = 1;
};

} // namespace tallowmere
