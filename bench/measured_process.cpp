#include "bench/measured_process.h"

#include "platform/system_error.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace tallowmere::bench {
namespace {

std::vector<char*> argumentVector(const std::vector<std::string>& command) {
  if (command.empty()) throw std::invalid_argument("no program to run");
  std::vector<char*> argv;
  for (const auto& argument : command)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

void checkExit(const std::vector<std::string>& command, int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
  std::string what = "failed:";
  for (const auto& argument : command)
    what += " " + argument;
  throw std::runtime_error(what);
}

int waitFor(pid_t pid, struct rusage* usage) {
  int status = 0;
  while (::wait4(pid, &status, 0, usage) < 0) {
    if (errno != EINTR) throwErrno();
  }
  return status;
}

void writeAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t put = ::write(fd, bytes, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      throwErrno();
    }
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
}

// False when the other side closed before the first byte.
bool readAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  bool started = false;
  while (size > 0) {
    const ssize_t got = ::read(fd, bytes, size);
    if (got < 0) {
      if (errno == EINTR) continue;
      throwErrno();
    }
    if (got == 0) {
      if (!started) return false;
      throw std::runtime_error("process probe: message cut short");
    }
    started = true;
    bytes += got;
    size -= static_cast<std::size_t>(got);
  }
  return true;
}

void sendCommand(int fd, const std::vector<std::string>& command) {
  const auto count = static_cast<std::uint32_t>(command.size());
  writeAll(fd, &count, sizeof count);
  for (const auto& argument : command) {
    const auto length = static_cast<std::uint32_t>(argument.size());
    writeAll(fd, &length, sizeof length);
    writeAll(fd, argument.data(), argument.size());
  }
}

bool receiveCommand(int fd, std::vector<std::string>& command) {
  std::uint32_t count = 0;
  if (!readAll(fd, &count, sizeof count)) return false;
  command.assign(count, std::string());
  for (auto& argument : command) {
    std::uint32_t length = 0;
    if (!readAll(fd, &length, sizeof length)) throw std::runtime_error("process probe: cut short");
    argument.resize(length);
    if (length > 0 && !readAll(fd, argument.data(), length))
      throw std::runtime_error("process probe: cut short");
  }
  return true;
}

struct Reply {
  int status = 0;
  long maxRssKiB = 0;
  double seconds = 0;
};

double now() {
  timespec at{};
  ::clock_gettime(CLOCK_MONOTONIC, &at);
  return static_cast<double>(at.tv_sec) + static_cast<double>(at.tv_nsec) * 1e-9;
}

// Forks rather than spawns: the child starts from this small process's current pages only.
Reply runChild(const std::vector<std::string>& command) {
  auto argv = argumentVector(command);
  const double started = now();
  const pid_t pid = ::fork();
  if (pid < 0) throwErrno();
  if (pid == 0) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    if (quiet < 0 || ::dup2(quiet, STDOUT_FILENO) < 0) ::_exit(126);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  struct rusage usage {};
  Reply reply;
  reply.status = waitFor(pid, &usage);
  reply.seconds = now() - started;
  reply.maxRssKiB = usage.ru_maxrss;
  return reply;
}

[[noreturn]] void serve(int requests, int replies) {
  try {
    // One collation for all: ls, find and our listing sort alike whatever the caller's locale.
    if (::setenv("LC_ALL", "C.UTF-8", 1) != 0) ::_exit(1);
    std::vector<std::string> command;
    while (receiveCommand(requests, command)) {
      const Reply reply = runChild(command);
      writeAll(replies, &reply, sizeof reply);
    }
    ::_exit(0);
  } catch (...) {
    ::_exit(1);
  }
}

struct Probe {
  pid_t pid = -1;
  int requests = -1;
  int replies = -1;

  Probe() = default;
  Probe(const Probe&) = delete;
  Probe& operator=(const Probe&) = delete;
  ~Probe() {
    // Its end of the requests closed, the probe leaves; reaping it keeps no zombie around.
    if (requests >= 0) ::close(requests);
    if (replies >= 0) ::close(replies);
    if (pid > 0) ::waitpid(pid, nullptr, 0);
  }
};

Probe& probe() {
  static Probe instance;
  return instance;
}

} // namespace

void startProcessProbe() {
  Probe& state = probe();
  if (state.pid > 0) return;
  int requests[2];
  int replies[2];
  if (::pipe2(requests, O_CLOEXEC) != 0) throwErrno();
  if (::pipe2(replies, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(requests[0]);
    ::close(requests[1]);
    throwErrno(error);
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    const int error = errno;
    for (const int fd : {requests[0], requests[1], replies[0], replies[1]})
      ::close(fd);
    throwErrno(error);
  }
  if (pid == 0) {
    ::close(requests[1]);
    ::close(replies[0]);
    serve(requests[0], replies[1]);
  }
  ::close(requests[0]);
  ::close(replies[1]);
  state.pid = pid;
  state.requests = requests[1];
  state.replies = replies[0];
}

ProcessRun runMeasured(const std::vector<std::string>& command) {
  const Probe& state = probe();
  if (state.pid <= 0) throw std::logic_error("process probe not started");
  sendCommand(state.requests, command);
  Reply reply;
  if (!readAll(state.replies, &reply, sizeof reply))
    throw std::runtime_error("process probe: gone");
  checkExit(command, reply.status);
  return {reply.seconds, std::int64_t{reply.maxRssKiB} * 1024};
}

} // namespace tallowmere::bench
