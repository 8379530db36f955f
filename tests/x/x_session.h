#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere::testing {

// A child process; killed and reaped with its handle unless it ended before.
class Child {
public:
  // Started with the process's environment plus these "NAME=value" entries; its standard
  // output and error go to /dev/null. Null when it cannot start.
  static std::unique_ptr<Child> spawn(const std::vector<std::string>& argv,
                                      const std::vector<std::string>& environment = {});
  explicit Child(pid_t pid) : pid_(pid) {}
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child();

  // Whether it has ended; its exit status, or -1 when a signal ended it.
  bool ended();
  int status() const { return status_; }
  pid_t pid() const { return pid_; }

private:
  pid_t pid_;
  bool ended_ = false;
  int status_ = -1;
};

// Polls the condition, a few milliseconds apart, without running any event loop, until it
// holds or the time-out passes; whether it holds.
bool pollUntil(const std::function<bool()>& condition, int timeoutMs);

// The path of the program on PATH; none when it is not there.
std::optional<std::string> which(const std::string& program);

// Runs the tool to its end within the time-out, without running the caller's event loop;
// its standard output, or none when it failed or took too long.
std::optional<std::string> capture(const std::vector<std::string>& argv, int timeoutMs = 5000);

// How a program ended: its exit status (-1 when a signal ended it) and what it wrote.
struct Ended {
  int status = -1;
  std::string output;
  std::string errors;
};

// Runs the program to its end within the time-out, with the process's environment plus these
// "NAME=value" entries, without running the caller's event loop; none when it could not start
// or took too long.
std::optional<Ended> runToEnd(const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment = {},
                              int timeoutMs = 20000);

// A window on the screen, placed in X coordinates.
struct ShownWindow {
  std::string id;
  int x = 0, y = 0, width = 0, height = 0;
  bool managed = false; // by the window manager, which override-redirect windows are not
  bool operator==(const ShownWindow&) const = default;
};

// The viewable windows that `xdotool search --onlyvisible` finds with these arguments.
std::vector<ShownWindow> shownWindows(const std::vector<std::string>& search);

// The centre of the program's icon docked in the tray, in X coordinates; none while it is not.
// The program is known by the first part of its windows' class.
std::optional<std::pair<int, int>> dockedIcon(const std::string& program);

// How many windows of the program are docked in the tray.
std::size_t dockedIcons(const std::string& program);

class ScopedEnvironment;

// A private X server with a window manager and a tray, on a display number of its own,
// stopped with the session. DISPLAY names it while the session lasts.
class XSession {
public:
  // Null with the reason when something it needs cannot start here.
  static std::unique_ptr<XSession> start(std::string& whyNot);
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;
  ~XSession();
  const std::string& display() const { return display_; }

private:
  XSession() = default;
  std::string display_;
  std::unique_ptr<Child> server_;
  std::unique_ptr<Child> manager_;
  std::unique_ptr<Child> tray_;
  std::unique_ptr<ScopedEnvironment> displayVariable_;
};

} // namespace tallowmere::testing
