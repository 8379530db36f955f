#pragma once

#include "platform/launch_channel.h"
#include "platform/sim/sim_loop.h"

#include <deque>
#include <memory>
#include <utility>

namespace tallowmere {

// The launches of the program in one simulated session. The first to claim serves; a request
// sent from another reaches its handler at once, and its answer is waited for while the loop
// drains.
class SimLaunchChannel final : public LaunchChannel {
public:
  struct Session;

  // A launch in a session of its own.
  explicit SimLaunchChannel(SimLoop& loop);
  // Another launch, in the same session as `first`.
  SimLaunchChannel(SimLoop& loop, const SimLaunchChannel& first);
  // The launch ends: a claim goes with it.
  ~SimLaunchChannel() override;

  bool claim() override;
  void serve(Handler handler) override;
  // Throws std::system_error (ETIMEDOUT) when the loop has drained and the answer is still
  // to come, as while a queue is held, or when the reply was dropped unanswered.
  std::optional<Answer> send(Request request) override;

  // The session has no channel: a claim throws std::system_error, and so does a send.
  void setReachable(bool reachable);
  // Whether this launch serves the session.
  bool claimed() const;

private:
  void deliver(Request request, Reply reply);

  SimLoop& loop_;
  std::shared_ptr<Session> session_;
  Handler handler_;
  std::deque<std::pair<Request, Reply>> waiting_; // came before there was a handler
};

} // namespace tallowmere
