#pragma once

// What the tests of the X11 desktop use on the X session: the loop's watches, and the tools
// that drive the session.

#include "platform/linux/descriptor_watch.h"
#include "tests/x/x_environment.h"
#include "tests/x/x_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tallowmere::testing {

// The loop's part for the desktop: descriptors watched by polling them while a test waits.
class Watches {
public:
  DescriptorWatch hook();
  // Runs the callbacks of the descriptors that become readable within the time-out.
  void pump(int timeoutMs);
  // Pumps until the condition holds or the time-out passes; whether it holds.
  bool waitUntil(const std::function<bool()>& condition, int timeoutMs = 10000);

private:
  struct Entry {
    int fd;
    std::function<void()> readable;
    std::weak_ptr<void> alive;
  };
  std::vector<Entry> entries_;
};

// Runs the tool to its end within a bounded time; whether it succeeded.
bool run(const std::vector<std::string>& argv);
bool xdotool(const std::vector<std::string>& arguments);

} // namespace tallowmere::testing
