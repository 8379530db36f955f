#include "finder/finder_probe.h"

#include "finder/messages.h"
#include "finder/served.h"

#include <algorithm>
#include <cctype>
#include <utility>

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
    : loop_(loop), desktop_(desktop), tree_(tree), fs_(fs), worker_(loop.serial(workerLabel)),
      warmer_(loop.serial(warmerLabel)) {}

FinderProbe::~FinderProbe() {
  for (const auto& timer : {tracking_, rest_, follow_})
    if (timer) timer->invalidate();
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
  stopRest();
  if (follow_) follow_->invalidate();
  follow_.reset();
  wasOccupied_ = false;
  gesture_ = next(gesture_, Step::end);
  notify();
}

void FinderProbe::notify() const {
  if (const auto call = looked) call();
}

void FinderProbe::requestPermission() {
  desktop_.promptTrust();
}

FinderProbe::Gesture FinderProbe::next(Gesture gesture, Step step) {
  switch (step) {
  case Step::end:
    return Gesture::idle;
  case Step::press:
    return gesture == Gesture::idle ? Gesture::pressed : gesture;
  case Step::drag:
    return gesture == Gesture::pressed ? Gesture::dragging : gesture;
  case Step::ask:
    return gesture == Gesture::dragging ? Gesture::asked : gesture;
  case Step::unsettle:
    return gesture == Gesture::asked ? Gesture::dragging : gesture;
  }
  return gesture;
}

void FinderProbe::handle(MouseEvent event) {
  if (event == MouseEvent::leftUp) {
    reset();
    return;
  }
  if (event == MouseEvent::leftDown) reset();
  if (gesture_ == Gesture::idle) {
    origin_ = anchor_ = desktop_.pointer();
    stableSince_ = loop_.uptime();
    tracking_ = loop_.every(trackingPeriod, TimerMode::common, [weak = weak_from_this()] {
      if (const auto self = weak.lock()) self->tick();
    });
  }
  gesture_ = next(gesture_, Step::press);
  if (event == MouseEvent::leftDragged) {
    if (gesture_ == Gesture::pressed) warm();
    gesture_ = next(gesture_, Step::drag);
    follow();
  }
  notify();
}

void FinderProbe::follow() {
  if (gesture_ != Gesture::dragging && gesture_ != Gesture::asked) return;
  const double now = loop_.uptime();
  if (followed_ >= 0 && now - followed_ < followPeriod) {
    if (!follow_)
      follow_ =
          loop_.after(followed_ + followPeriod - now, TimerMode::common, [weak = weak_from_this()] {
            if (const auto self = weak.lock()) {
              self->follow_.reset();
              self->follow();
            }
          });
    return;
  }
  followed_ = now;
  const Point p = desktop_.pointer();
  if (distance(anchor_, p) <= pauseRadius) return;
  anchor_ = p;
  stableSince_ = now;
  gesture_ = next(gesture_, Step::unsettle);
  armRest();
}

void FinderProbe::armRest() {
  stopRest();
  const double left = stableSince_ + (fast ? fastPause : slowPause) * restScale - loop_.uptime();
  rest_ = loop_.after(std::max(left, 0.0), TimerMode::common, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) {
      self->rest_.reset();
      self->tick();
    }
  });
}

void FinderProbe::stopRest() {
  if (rest_) rest_->invalidate();
  rest_.reset();
}

void FinderProbe::tick() {
  look();
  notify();
}

void FinderProbe::look() {
  if ((desktop_.pressedButtons() & Desktop::leftButton) == 0) {
    reset();
    return;
  }
  const Point p = desktop_.pointer();
  if (gesture_ == Gesture::pressed) {
    if (distance(origin_, p) <= dragDistance) return;
    warm();
    gesture_ = next(gesture_, Step::drag);
  }
  const double now = loop_.uptime();
  // A pause begins again once the controller is free, as the poll sees it.
  const bool busy = isOccupied();
  const bool freed = std::exchange(wasOccupied_, busy) && !busy;
  if (busy || freed || distance(anchor_, p) > pauseRadius) {
    anchor_ = p;
    stableSince_ = now;
    gesture_ = next(gesture_, Step::unsettle);
    stopRest();
    return;
  }
  if (asking_ || gesture_ == Gesture::asked) return;
  if (now - stableSince_ < (fast ? fastPause : slowPause) * restScale) {
    if (!rest_) armRest();
    return;
  }

  const auto application = desktop_.frontmost();
  if (!application) return;
  if (const auto* known = fileManager(application->identifier); known && !known->served) {
    tell(told_.notServed, message::notServed(known->name));
    return;
  }
  if (!isServed(application->identifier)) return;
  const auto screens = desktop_.screens();
  if (screens.empty()) return;

  if (!offersFile(desktop_.dragTypes())) {
    tell(told_.noFile, message::noFileType);
    return;
  }
  inspect(p, application->pid, screens.front().frame);
}

// What the tree learns of the window where the drag began (its application, its frame, the
// folder of the pane) it need not learn again at the first pause, which then answers sooner.
void FinderProbe::warm() {
  if (isOccupied()) return;
  const auto application = desktop_.frontmost();
  if (!application || !isServed(application->identifier)) return;
  const auto screens = desktop_.screens();
  if (screens.empty()) return;
  const Point at = accessibilityPoint(origin_, screens.front().frame);
  warmer_->async([&tree = tree_, &fs = fs_, pid = application->pid, at] {
    FinderHit::resolve(tree, fs, pid, at);
  });
}

void FinderProbe::inspect(Point p, std::int32_t pid, const Rect& primaryFrame) {
  gesture_ = next(gesture_, Step::ask);
  asking_ = generation_;
  const Point at = accessibilityPoint(p, primaryFrame);
  worker_->async([&tree = tree_, &fs = fs_, &loop = loop_, weak = weak_from_this(), pid, p, at] {
    auto answer = FinderHit::resolve(tree, fs, pid, at);
    loop.post([weak, answer = std::move(answer), pid, p] {
      if (const auto self = weak.lock()) self->deliver(answer, pid, p);
    });
  });
}

void FinderProbe::deliver(const FinderHit::Result& answer, std::int32_t pid, Point p) {
  const bool current = asking_ == generation_;
  asking_.reset();
  const Point c = desktop_.pointer();
  if (!current || !monitor_ || isOccupied()) return;
  if ((desktop_.pressedButtons() & Desktop::leftButton) == 0) return;
  const auto application = desktop_.frontmost();
  if (!application || application->pid != pid) return;
  if (distance(p, c) >= answerRadius) return;

  if (answer.unreadableView) {
    const auto* known = fileManager(application->identifier);
    const std::string name = known ? std::string(known->name) : application->identifier;
    std::string view = *answer.unreadableView;
    std::transform(view.begin(), view.end(), view.begin(), [](unsigned char ch) {
      return ch < 0x80 ? static_cast<char>(std::tolower(ch)) : static_cast<char>(ch);
    });
    tell(told_.unreadableView,
         message::unreadableView(name, view, known ? known->readAdvice : std::string_view()));
    return;
  }
  report(answer.message);
  if (answer.folder) {
    if (const auto call = open) call(*answer.folder, c);
  }
}

bool FinderProbe::isOccupied() {
  const auto call = occupied;
  return call && call();
}

void FinderProbe::tell(std::optional<std::int64_t>& told, const std::string& text) {
  if (told == generation_) return;
  told = generation_;
  report(text);
}

void FinderProbe::report(const std::string& text) {
  if (const auto call = status) call(text);
}

} // namespace tallowmere
