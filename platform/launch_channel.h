#pragma once

#include <functional>
#include <optional>
#include <string>

namespace tallowmere {

// What a later launch of the program asks of the one that runs.
enum class Request {
  open,   // a plain launch: the window that is due, else the menu's state
  undo,   // "Undo Last Drop"
  reveal, // "Reveal Last Drop"
  pause,
  resume,
  quit,
  status, // the status text and the last drop
};

// The running program's answer: the text to print, or the one-line reason of a refusal.
struct Answer {
  bool refused = false;
  std::string text = {};
  bool operator==(const Answer&) const = default;
};

// The channel between the launches of the program in one user's session: the first launch
// claims it and serves, later launches send it their request and end. The answer to a request
// may come later than the request, as an undo's does.
class LaunchChannel {
public:
  // Called once with the answer, on the main thread, at once or later. A reply dropped
  // without being called answers that the program gave none.
  using Reply = std::function<void(const Answer&)>;
  using Handler = std::function<void(Request, Reply)>;

  LaunchChannel() = default;
  LaunchChannel(const LaunchChannel&) = delete;
  LaunchChannel& operator=(const LaunchChannel&) = delete;
  virtual ~LaunchChannel() = default;

  // Makes this launch the one that serves the session; false when another launch already
  // does. Throws std::system_error when the session has no channel to claim. Main thread.
  virtual bool claim() = 0;
  // The requests that reach a claimed channel from now on, and those that came before,
  // each handed to the handler on the main thread; replaces any earlier handler.
  virtual void serve(Handler handler) = 0;
  // Sends the request to the launch that serves and waits for its answer; none when no
  // launch serves. Throws std::system_error when the channel fails or no answer comes in
  // time. Main thread.
  virtual std::optional<Answer> send(Request request) = 0;
};

} // namespace tallowmere
