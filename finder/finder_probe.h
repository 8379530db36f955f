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
#include <string>

namespace tallowmere {

// Notices a drag in Finder that pauses over an item, asks FinderHit off the main thread which
// folder lies there, and reports it through the closure slots. Main thread only. Owned
// through a shared_ptr, so that its timer, monitor and queued work can hold it weakly.
class FinderProbe : public std::enable_shared_from_this<FinderProbe> {
  struct Key {
    explicit Key() = default;
  };

public:
  static constexpr const char* workerLabel = "local.tallowmere.finder-hit";
  static constexpr double trackingPeriod = 0.032;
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

  // Installs the monitor when trusted and not yet started.
  void start();
  void stop();
  // Forgets the gesture; an answer still on its way will be dropped.
  void reset();
  void requestPermission();
  bool trusted() const { return desktop_.trusted(); }
  bool enabled() const { return monitor_ != nullptr; }
  // One poll of the held button; run by the tracking timer.
  void tick();

  bool tracking() const { return tracking_ != nullptr; }
  Point origin() const { return origin_; }
  Point anchor() const { return anchor_; }
  double stableSince() const { return stableSince_; }
  bool inspected() const { return inspected_; }
  bool dragged() const { return dragged_; }
  bool reportedMissingType() const { return reportedMissingType_; }
  std::int64_t generation() const { return generation_; }
  bool looking() const { return looking_; }

private:
  void handle(MouseEvent event);
  void inspect(Point p, std::int32_t pid, const Rect& primaryFrame);
  void deliver(const FinderHit::Result& answer, std::int64_t started, std::int32_t pid, Point p);
  bool isOccupied();
  void report(const std::string& text);

  Loop& loop_;
  Desktop& desktop_;
  ElementTree& tree_;
  FileSystem& fs_;

  std::unique_ptr<EventMonitor> monitor_;
  std::shared_ptr<Timer> tracking_;
  Point origin_;
  Point anchor_;
  double stableSince_ = 0;
  bool inspected_ = false;
  bool dragged_ = false;
  bool reportedMissingType_ = false;
  std::int64_t generation_ = 0;
  bool looking_ = false;
  const std::shared_ptr<Queue> worker_;

public:
  // The controller's slots, each called on the main thread through a copy, so that a slot may
  // replace itself or stop the probe while it runs.

  // A folder was found under the paused pointer, now at the point (screen coordinates).
  std::function<void(const Url& folder, Point at)> open;
  // A diagnostic for the controller.
  std::function<void(const std::string& text)> status;
  // True while the controller wants no hit tests; an empty slot answers false.
  std::function<bool()> occupied = [] { return false; };
  // The shorter pause before a hit test.
  bool fast = true;
};

} // namespace tallowmere
