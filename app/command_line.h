#pragma once

#include "platform/launch_channel.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// What the options of a launch ask for. Each argument must be one of the options; "--help"
// wins over the rest, then "--version"; of the requests for the running program one at a
// time, a repeated one counting once.
struct Options {
  enum class Asked { start, request, help, version };
  Asked asked = Asked::start;
  Request request = Request::open; // with `request`
  bool operator==(const Options&) const = default;
};

// The options of these arguments (the program's name not among them); throws Issue with
// the one-line reason when one is not an option or two requests are given.
Options parseOptions(const std::vector<std::string>& arguments);

// What a launch does with its arguments: none of them starts the program or hands its plain
// launch over, one request goes to the running program, and the launch ends at once with the
// help, the version or a bad option.
struct CommandLine {
  std::optional<int> exitStatus = std::nullopt; // the launch ends with it, the text printed
  std::optional<Request> request =
      std::nullopt; // else the running program's request; none to start
};

// Reads the arguments; prints the help or the version on `out`, or why the line is bad on
// `err` (exit status 2).
CommandLine readCommandLine(const std::vector<std::string>& arguments, std::ostream& out,
                            std::ostream& err);

// Hands the request to the running program and prints its answer, the text on `out` and a
// refusal's reason on `err`; the exit status: 0 when done, 1 when refused, when the program
// is not running or when it gave no answer.
int handOver(Request request, LaunchChannel& channel, std::ostream& out, std::ostream& err);

// A plain launch: none when it claimed the channel (or the session has none) and is to start
// the program; else the exit status of handing its `open` request to the running one.
std::optional<int> startOrHandOver(LaunchChannel& channel, std::ostream& out, std::ostream& err);

} // namespace tallowmere
