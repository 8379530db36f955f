#include "platform/sim/sim_launch_channel.h"

#include <cerrno>
#include <system_error>

namespace tallowmere {

struct SimLaunchChannel::Session {
  SimLaunchChannel* holder = nullptr;
  bool reachable = true;
};

SimLaunchChannel::SimLaunchChannel(SimLoop& loop)
    : loop_(loop), session_(std::make_shared<Session>()) {}

SimLaunchChannel::SimLaunchChannel(SimLoop& loop, const SimLaunchChannel& first)
    : loop_(loop), session_(first.session_) {}

SimLaunchChannel::~SimLaunchChannel() {
  if (session_->holder == this) session_->holder = nullptr;
}

void SimLaunchChannel::setReachable(bool reachable) {
  session_->reachable = reachable;
}

bool SimLaunchChannel::claimed() const {
  return session_->holder == this;
}

bool SimLaunchChannel::claim() {
  if (!session_->reachable)
    throw std::system_error(ENOTCONN, std::generic_category(), "no session bus");
  if (session_->holder == nullptr) session_->holder = this;
  return session_->holder == this;
}

void SimLaunchChannel::serve(Handler handler) {
  handler_ = std::move(handler);
  while (handler_ && !waiting_.empty()) {
    auto [request, reply] = std::move(waiting_.front());
    waiting_.pop_front();
    handler_(request, std::move(reply));
  }
}

void SimLaunchChannel::deliver(Request request, Reply reply) {
  if (!handler_) {
    waiting_.emplace_back(request, std::move(reply));
    return;
  }
  const Handler handler = handler_;
  handler(request, std::move(reply));
}

std::optional<Answer> SimLaunchChannel::send(Request request) {
  if (!session_->reachable)
    throw std::system_error(ENOTCONN, std::generic_category(), "no session bus");
  SimLaunchChannel* const holder = session_->holder;
  if (holder == nullptr) return std::nullopt;

  struct Outcome {
    std::optional<Answer> answer;
    bool dropped = false;
  };
  const auto outcome = std::make_shared<Outcome>();
  {
    // Goes with the last copy of the reply: answered or not.
    const std::shared_ptr<void> held(nullptr, [outcome](void*) { outcome->dropped = true; });
    holder->deliver(request, [outcome, held](const Answer& answer) {
      if (!outcome->answer) outcome->answer = answer;
    });
  }
  while (!outcome->answer && !outcome->dropped) {
    loop_.advance(0);
    if (outcome->answer || outcome->dropped || loop_.drain() == 0) break;
  }
  if (!outcome->answer)
    throw std::system_error(ETIMEDOUT, std::generic_category(),
                            outcome->dropped ? "the request was not answered" : "no answer yet");
  return outcome->answer;
}

} // namespace tallowmere
