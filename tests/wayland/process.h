#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tallowmere::testing {

// A program of a test, in a process group of its own: its standard input and output are pipes
// to the test, its standard error goes to a log file. The whole group is stopped with it, so
// that nothing it started outlives the test.
class Process {
public:
  // Started with the process's environment plus these "NAME=value" entries, and without the
  // variables named by entries without a value; null when it cannot start.
  static std::unique_ptr<Process> start(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& environment,
                                        const std::string& errorLog);
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;
  ~Process();

  // Waits, at most the time-out, for a line of its output that the condition takes; the
  // lines before it are used up. Whether one came.
  bool waitForLine(const std::function<bool(const std::string&)>& condition, int timeoutMs,
                   std::string* taken = nullptr);
  // Writes one line to its standard input.
  void send(const std::string& line);
  // Whether it has ended.
  bool ended();
  pid_t pid() const { return pid_; }
  // Everything it wrote on standard output so far.
  const std::string& output() const { return all_; }

private:
  Process(pid_t pid, int in, int out) : pid_(pid), in_(in), out_(out) {}
  pid_t pid_;
  int in_;
  int out_;
  bool ended_ = false;
  std::string pending_;
  std::string all_;
};

// Waits, a few milliseconds apart, until the condition holds or the time-out passes; whether it
// holds.
bool waitUntil(const std::function<bool()>& condition, int timeoutMs);

} // namespace tallowmere::testing
