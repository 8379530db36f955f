#pragma once

#include "platform/linux/descriptor_watch.h"
#include "tests/qt/x_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tallowmere::testing {

// The X session of the tests, started before the first test and stopped after the last;
// every test skips, saying why, when it cannot start here.
class XTestEnvironment final : public ::testing::Environment {
public:
  void SetUp() override;
  void TearDown() override { session_.reset(); }
  // Why the session could not start; empty when it did.
  static std::string& whyNot();

private:
  std::unique_ptr<XSession> session_;
};

#define REQUIRE_X()                                                                                \
  do {                                                                                             \
    if (!::tallowmere::testing::XTestEnvironment::whyNot().empty())                                \
      GTEST_SKIP() << ::tallowmere::testing::XTestEnvironment::whyNot();                           \
  } while (false)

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
