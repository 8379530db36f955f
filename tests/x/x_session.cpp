#include "tests/x/x_session.h"

#include "tests/support/child_environment.h"
#include "tests/support/scoped_environment.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <sstream>
#include <thread>

namespace tallowmere::testing {
namespace {

using Clock = std::chrono::steady_clock;

// The standard output and error go to these descriptors, or to /dev/null where they are -1.
pid_t spawnWith(const std::vector<std::string>& argv, const std::vector<std::string>& extra,
                int outputFd, int keepFd, int errorFd = -1) {
  std::vector<char*> args;
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto environment = environmentWith(extra);
  std::vector<char*> env;
  for (const auto& entry : environment)
    env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  if (outputFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, outputFd, 1);
  } else {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  }
  if (errorFd >= 0) {
    posix_spawn_file_actions_adddup2(&actions, errorFd, 2);
  } else {
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  (void)keepFd;
  pid_t pid = 0;
  const int failed =
      ::posix_spawn(&pid, argv.front().c_str(), &actions, nullptr, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed != 0 ? -1 : pid;
}

} // namespace

bool pollUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (Clock::now() > deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::unique_ptr<Child> Child::spawn(const std::vector<std::string>& argv,
                                    const std::vector<std::string>& environment) {
  const pid_t pid = spawnWith(argv, environment, -1, -1);
  if (pid < 0) return nullptr;
  return std::make_unique<Child>(pid);
}

Child::~Child() {
  if (ended()) return;
  ::kill(pid_, SIGTERM);
  if (!pollUntil([this] { return ended(); }, 3000)) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool Child::ended() {
  if (ended_) return true;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) != pid_) return false;
  ended_ = true;
  status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return true;
}

std::optional<std::string> which(const std::string& program) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= folders.size()) {
    const std::size_t end = std::min(folders.find(':', start), folders.size());
    const std::string candidate = folders.substr(start, end - start) + "/" + program;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    start = end + 1;
  }
  return std::nullopt;
}

std::optional<std::string> capture(const std::vector<std::string>& argv, int timeoutMs) {
  int pipes[2];
  if (::pipe2(pipes, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = spawnWith(argv, {}, pipes[1], -1);
  ::close(pipes[1]);
  if (pid < 0) {
    ::close(pipes[0]);
    return std::nullopt;
  }
  Child child(pid);
  std::string output;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) break;
    pollfd ready{pipes[0], POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[4096];
    const ssize_t n = ::read(pipes[0], buffer, sizeof buffer);
    if (n <= 0) break;
    output.append(buffer, static_cast<std::size_t>(n));
  }
  ::close(pipes[0]);
  if (!pollUntil([&] { return child.ended(); },
                 std::max(0, static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  deadline - Clock::now())
                                                  .count()))))
    return std::nullopt;
  if (child.status() != 0) return std::nullopt;
  return output;
}

std::optional<Ended> runToEnd(const std::vector<std::string>& argv,
                              const std::vector<std::string>& environment, int timeoutMs) {
  int output[2];
  int errors[2];
  if (::pipe2(output, O_CLOEXEC) != 0) return std::nullopt;
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    ::close(output[0]);
    ::close(output[1]);
    return std::nullopt;
  }
  const pid_t pid = spawnWith(argv, environment, output[1], -1, errors[1]);
  ::close(output[1]);
  ::close(errors[1]);
  if (pid < 0) {
    ::close(output[0]);
    ::close(errors[0]);
    return std::nullopt;
  }
  Child child(pid);
  Ended ended;
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  pollfd open[2] = {{output[0], POLLIN, 0}, {errors[0], POLLIN, 0}};
  std::string* into[2] = {&ended.output, &ended.errors};
  while (open[0].fd >= 0 || open[1].fd >= 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0 || ::poll(open, 2, static_cast<int>(left)) <= 0) break;
    for (int i = 0; i < 2; ++i) {
      if (open[i].fd < 0 || open[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(open[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(n));
        continue;
      }
      ::close(open[i].fd);
      open[i].fd = -1; // poll passes it by
    }
  }
  for (const auto& end : open) {
    if (end.fd >= 0) ::close(end.fd);
  }
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  if (!pollUntil([&] { return child.ended(); }, std::max<int>(0, static_cast<int>(left))))
    return std::nullopt;
  ended.status = child.status();
  return ended;
}

std::vector<ShownWindow> shownWindows(const std::vector<std::string>& search) {
  std::vector<std::string> argv{which("xdotool").value_or("xdotool"), "search", "--onlyvisible"};
  argv.insert(argv.end(), search.begin(), search.end());
  std::istringstream ids(capture(argv).value_or(""));
  std::vector<ShownWindow> found;
  for (std::string id; std::getline(ids, id);) {
    const std::string info =
        capture({which("xwininfo").value_or("xwininfo"), "-id", id}).value_or("");
    if (info.find("Map State: IsViewable") == std::string::npos) continue;
    const auto number = [&](const char* key) {
      const auto at = info.find(key);
      return at == std::string::npos ? 0 : std::stoi(info.substr(at + std::strlen(key)));
    };
    found.push_back({id, number("Absolute upper-left X: "), number("Absolute upper-left Y: "),
                     number("  Width: "), number("  Height: "),
                     info.find("Override Redirect State: no") != std::string::npos});
  }
  return found;
}

namespace {

// The whole window tree; xwininfo fails when a window goes while it walks the tree, as the
// program's cards and zone do, so it is asked again a few times.
std::optional<std::string> windowTree() {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (auto tree = capture({which("xwininfo").value_or("xwininfo"), "-root", "-tree"}))
      return tree;
  }
  return std::nullopt;
}

} // namespace

namespace {

// The program's windows inside the tray, in the window tree's order: the tray's own windows are
// the lines below its line, indented deeper; the program's other windows, listed after the
// tray, are no icons.
std::vector<std::string> iconLines(const std::string& program) {
  const auto tree = windowTree();
  if (!tree) return {};
  std::istringstream lines(*tree);
  constexpr std::size_t noTray = std::string::npos; // not inside the tray's lines
  std::size_t trayDepth = noTray;
  std::vector<std::string> icons;
  for (std::string line; std::getline(lines, line);) {
    const std::size_t depth = line.find_first_not_of(' ');
    if (trayDepth != noTray && depth <= trayDepth) trayDepth = noTray;
    if (trayDepth == noTray && line.find("(\"panel\" \"trayer\")") != std::string::npos) {
      trayDepth = depth;
      continue;
    }
    if (trayDepth != noTray && line.find("(\"" + program + "\"") != std::string::npos)
      icons.push_back(line);
  }
  return icons;
}

} // namespace

std::optional<std::pair<int, int>> dockedIcon(const std::string& program) {
  const std::regex placed(R"((\d+)x(\d+)\+-?\d+\+-?\d+\s+\+(-?\d+)\+(-?\d+))");
  for (const auto& line : iconLines(program)) {
    std::smatch m;
    if (std::regex_search(line, m, placed))
      return std::pair{std::stoi(m[3]) + std::stoi(m[1]) / 2,
                       std::stoi(m[4]) + std::stoi(m[2]) / 2};
  }
  return std::nullopt;
}

std::size_t dockedIcons(const std::string& program) {
  return iconLines(program).size();
}

std::unique_ptr<XSession> XSession::start(std::string& whyNot) {
  std::vector<std::string> paths;
  for (const char* tool : {"Xvfb", "openbox", "trayer", "xdotool", "xwininfo", "xprop"}) {
    const auto path = which(tool);
    if (!path) {
      whyNot = std::string(tool) + " is not installed (scripts/bootstrap installs it)";
      return nullptr;
    }
    paths.push_back(*path);
  }
  std::unique_ptr<XSession> session(new XSession());

  // The server picks a free display number and writes it to the pipe once it is ready.
  int pipes[2];
  if (::pipe(pipes) != 0) {
    whyNot = "no pipe for Xvfb";
    return nullptr;
  }
  ::fcntl(pipes[0], F_SETFD, FD_CLOEXEC);
  const pid_t server = spawnWith({paths[0], "-displayfd", std::to_string(pipes[1]), "-screen", "0",
                                  "1280x1024x24", "-nolisten", "tcp", "-noreset"},
                                 {}, -1, pipes[1]);
  ::close(pipes[1]);
  if (server < 0) {
    ::close(pipes[0]);
    whyNot = "Xvfb cannot start";
    return nullptr;
  }
  session->server_ = std::make_unique<Child>(server);
  std::string number;
  pollfd ready{pipes[0], POLLIN, 0};
  while (::poll(&ready, 1, 10000) > 0) {
    char c = 0;
    if (::read(pipes[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  ::close(pipes[0]);
  if (number.empty()) {
    whyNot = "Xvfb did not report a display";
    return nullptr;
  }
  session->display_ = ":" + number;
  session->displayVariable_ = std::make_unique<ScopedEnvironment>("DISPLAY", session->display_);

  session->manager_ = Child::spawn({paths[1]});
  const bool managed =
      session->manager_ &&
      pollUntil(
          [&] {
            const auto out = capture({paths[5], "-root", "_NET_SUPPORTING_WM_CHECK"});
            return out && out->find("window id") != std::string::npos;
          },
          10000);
  if (!managed) {
    whyNot = "openbox did not start";
    return nullptr;
  }
  session->tray_ = Child::spawn({paths[2], "--edge", "top", "--align", "right", "--widthtype",
                                 "request", "--height", "24", "--SetDockType", "true"});
  const bool tray =
      session->tray_ && pollUntil(
                            [&] {
                              const auto out = capture({paths[3], "search", "--class", "trayer"});
                              return out && !out->empty();
                            },
                            10000);
  if (!tray) {
    whyNot = "trayer did not start";
    return nullptr;
  }
  return session;
}

XSession::~XSession() {
  tray_.reset();
  manager_.reset();
  server_.reset();
}

} // namespace tallowmere::testing
