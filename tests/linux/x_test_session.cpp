#include "tests/linux/x_test_session.h"

#include <poll.h>

namespace tallowmere::testing {

DescriptorWatch Watches::hook() {
  return [this](int fd, std::function<void()> readable) {
    auto token = std::make_shared<int>(0);
    entries_.push_back({fd, std::move(readable), token});
    return std::shared_ptr<void>(token);
  };
}

void Watches::pump(int timeoutMs) {
  std::erase_if(entries_, [](const Entry& entry) { return entry.alive.expired(); });
  std::vector<pollfd> fds;
  for (const auto& entry : entries_)
    fds.push_back({entry.fd, POLLIN, 0});
  if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
  // A callback may add or end watches.
  const auto entries = entries_;
  for (std::size_t i = 0; i < fds.size(); ++i) {
    if ((fds[i].revents & POLLIN) != 0 && !entries[i].alive.expired()) entries[i].readable();
  }
}

bool Watches::waitUntil(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return condition();
    pump(20);
  }
  return true;
}

bool run(const std::vector<std::string>& argv) {
  std::vector<std::string> resolved = argv;
  const auto path = which(argv.front());
  if (!path) return false;
  resolved.front() = *path;
  const auto child = Child::spawn(resolved);
  if (!child) return false;
  Watches none;
  return none.waitUntil([&] { return child->ended(); }) && child->status() == 0;
}

bool xdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"xdotool"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return run(argv);
}

} // namespace tallowmere::testing
