#pragma once

#include "platform/launch_channel.h"
#include "platform/linux/descriptor_watch.h"

#include <memory>
#include <string>

namespace tallowmere {

// The launch channel on the user's session bus. The launch that serves owns the well-known
// name and the object below it, one method a request, each returning the text to print
// ("s") or failing with the refused error and the reason as its message:
//   name and interface  io.github.tallowmere.Tallowmere
//   object              /io/github/tallowmere/Tallowmere
//   methods             Activate, Undo, Reveal, Pause, Resume, Quit, Status
// `gdbus call --session --dest io.github.tallowmere.Tallowmere --object-path
// /io/github/tallowmere/Tallowmere --method io.github.tallowmere.Tallowmere.Status` asks as
// a launch does. A call is served only when the bus daemon says that its sender runs as this
// process's user; the session bus admits no other, but another bus might.
class BusLaunchChannel final : public LaunchChannel {
public:
  static constexpr const char* busName = "io.github.tallowmere.Tallowmere";
  static constexpr const char* objectPath = "/io/github/tallowmere/Tallowmere";
  static constexpr const char* interfaceName = "io.github.tallowmere.Tallowmere";
  static constexpr const char* refusedError = "io.github.tallowmere.Tallowmere.Error.Refused";
  static constexpr const char* unansweredError = "io.github.tallowmere.Tallowmere.Error.Unanswered";

  // On the bus at this D-Bus address, or the session bus when it is empty. A launch that
  // serves reads its requests when the loop sees them through `watch`; one that only sends
  // needs none. A sent request waits at most `timeoutMs` for its answer.
  explicit BusLaunchChannel(std::string address = {}, DescriptorWatch watch = {},
                            int timeoutMs = 30000);
  // Answers what waits that the program gave no answer, sends what was answered, and gives
  // the name back.
  ~BusLaunchChannel() override;

  // Throws std::system_error when the bus cannot be reached, or the loop cannot watch it.
  bool claim() override;
  void serve(Handler handler) override;
  std::optional<Answer> send(Request request) override;

  struct State;

private:
  std::unique_ptr<State> state_;
};

} // namespace tallowmere
