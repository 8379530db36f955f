#include "tests/wayland/process.h"

#include "tests/support/child_environment.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace tallowmere::testing {
namespace {

using Clock = std::chrono::steady_clock;

int msLeft(Clock::time_point deadline) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count());
}

} // namespace

bool waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (Clock::now() > deadline) return condition();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::unique_ptr<Process> Process::start(const std::vector<std::string>& argv,
                                        const std::vector<std::string>& environment,
                                        const std::string& errorLog) {
  // A program that ended must not end the test that writes to it.
  ::signal(SIGPIPE, SIG_IGN);
  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0) return nullptr;
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ::close(in[0]);
    ::close(in[1]);
    return nullptr;
  }
  std::vector<char*> args;
  for (const auto& arg : argv)
    args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const auto all = environmentWith(environment);
  std::vector<char*> env;
  for (const auto& entry : all)
    env.push_back(const_cast<char*>(entry.c_str()));
  env.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addopen(&actions, 2, errorLog.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                   0644);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
  pid_t pid = 0;
  const int failed =
      ::posix_spawnp(&pid, argv.front().c_str(), &actions, &attributes, args.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(in[0]);
  ::close(out[1]);
  if (failed != 0) {
    ::close(in[1]);
    ::close(out[0]);
    return nullptr;
  }
  return std::unique_ptr<Process>(new Process(pid, in[1], out[0]));
}

Process::~Process() {
  ::close(in_);
  ::close(out_);
  // The group goes too: a compositor's Xwayland, a session bus, what they started.
  ::kill(-pid_, SIGTERM);
  if (!waitUntil([this] { return ended(); }, 3000)) ::kill(pid_, SIGKILL);
  ::kill(-pid_, SIGKILL);
  if (!ended_) ::waitpid(pid_, nullptr, 0);
}

bool Process::waitForLine(const std::function<bool(const std::string&)>& condition, int timeoutMs,
                          std::string* taken) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    for (auto end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
      const std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      if (condition(line)) {
        if (taken) *taken = line;
        return true;
      }
    }
    const int left = msLeft(deadline);
    if (left <= 0) return false;
    pollfd ready{out_, POLLIN, 0};
    if (::poll(&ready, 1, left) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::read(out_, buffer, sizeof buffer);
    if (n <= 0) return false;
    pending_.append(buffer, static_cast<std::size_t>(n));
    all_.append(buffer, static_cast<std::size_t>(n));
  }
}

void Process::send(const std::string& line) {
  const std::string text = line + "\n";
  (void)!::write(in_, text.data(), text.size());
}

bool Process::ended() {
  if (ended_) return true;
  if (::waitpid(pid_, nullptr, WNOHANG) != pid_) return false;
  ended_ = true;
  return true;
}

} // namespace tallowmere::testing
