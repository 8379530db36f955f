#include "finder/finder_probe.h"

#include "finder/messages.h"
#include "finder/served.h"

#include <algorithm>

namespace tallowmere {
namespace {

bool offersFile(const std::vector<std::string>& offered) {
  return std::any_of(fileDragTypes.begin(), fileDragTypes.end(), [&](std::string_view type) {
    return std::find(offered.begin(), offered.end(), type) != offered.end();
  });
}

} // namespace

std::shared_ptr<FinderProbe> FinderProbe::create(Loop& loop, Desktop& desktop, ElementTree& tree,
                                                 FileSystem& fs) {
  return std::make_shared<FinderProbe>(Key(), loop, desktop, tree, fs);
}

FinderProbe::FinderProbe(Key, Loop& loop, Desktop& desktop, ElementTree& tree, FileSystem& fs)
    : loop_(loop), desktop_(desktop), tree_(tree), fs_(fs), worker_(loop.serial(workerLabel)) {}

FinderProbe::~FinderProbe() {
  if (tracking_) tracking_->invalidate();
}

void FinderProbe::start() {
  if (!desktop_.trusted() || monitor_) return;
  monitor_ = desktop_.monitor([weak = weak_from_this()](MouseEvent event) {
    if (const auto self = weak.lock()) self->handle(event);
  });
}

void FinderProbe::stop() {
  monitor_.reset();
  reset();
}

void FinderProbe::reset() {
  ++generation_;
  if (tracking_) tracking_->invalidate();
  tracking_.reset();
  inspected_ = false;
  dragged_ = false;
  reportedMissingType_ = false;
}

void FinderProbe::requestPermission() {
  desktop_.promptTrust();
}

void FinderProbe::handle(MouseEvent event) {
  if (event == MouseEvent::leftUp) {
    reset();
    return;
  }
  if (event == MouseEvent::leftDown) reset();
  if (!tracking_) {
    origin_ = anchor_ = desktop_.pointer();
    stableSince_ = loop_.uptime();
    tracking_ = loop_.every(trackingPeriod, TimerMode::common, [weak = weak_from_this()] {
      if (const auto self = weak.lock()) self->tick();
    });
  }
  if (event == MouseEvent::leftDragged) dragged_ = true;
}

void FinderProbe::tick() {
  if ((desktop_.pressedButtons() & Desktop::leftButton) == 0) {
    reset();
    return;
  }
  const Point p = desktop_.pointer();
  if (!dragged_) {
    if (distance(origin_, p) <= dragDistance) return;
    dragged_ = true;
  }
  const double now = loop_.uptime();
  if (isOccupied() || distance(anchor_, p) > pauseRadius) {
    anchor_ = p;
    stableSince_ = now;
    inspected_ = false;
    return;
  }
  if (looking_ || inspected_) return;
  if (now - stableSince_ < (fast ? fastPause : slowPause)) return;

  const auto application = desktop_.frontmost();
  if (!application || !isServed(application->identifier)) return;
  const auto screens = desktop_.screens();
  if (screens.empty()) return;

  if (!offersFile(desktop_.dragTypes())) {
    if (!reportedMissingType_) {
      reportedMissingType_ = true;
      report(message::noFileType);
    }
    return;
  }
  inspect(p, application->pid, screens.front().frame);
}

void FinderProbe::inspect(Point p, std::int32_t pid, const Rect& primaryFrame) {
  inspected_ = true;
  looking_ = true;
  const std::int64_t started = generation_;
  const Point at = accessibilityPoint(p, primaryFrame);
  worker_->async(
      [&tree = tree_, &fs = fs_, &loop = loop_, weak = weak_from_this(), started, pid, p, at] {
        auto answer = FinderHit::resolve(tree, fs, pid, at);
        loop.post([weak, answer = std::move(answer), started, pid, p] {
          if (const auto self = weak.lock()) self->deliver(answer, started, pid, p);
        });
      });
}

void FinderProbe::deliver(const FinderHit::Result& answer, std::int64_t started, std::int32_t pid,
                          Point p) {
  looking_ = false;
  const Point c = desktop_.pointer();
  if (started != generation_ || !monitor_ || isOccupied()) return;
  if ((desktop_.pressedButtons() & Desktop::leftButton) == 0) return;
  const auto application = desktop_.frontmost();
  if (!application || application->pid != pid) return;
  if (distance(p, c) >= answerRadius) return;

  report(answer.message);
  if (answer.folder) {
    if (const auto call = open) call(*answer.folder, c);
  }
}

bool FinderProbe::isOccupied() {
  const auto call = occupied;
  return call && call();
}

void FinderProbe::report(const std::string& text) {
  if (const auto call = status) call(text);
}

} // namespace tallowmere
