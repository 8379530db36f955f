#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace tallowmere::testing {

class XSession;

// The X session of a test program, started before its first test and stopped after its last;
// every test skips, saying why, when the session cannot start here.
class XEnvironment final : public ::testing::Environment {
public:
  // What the program's tests need beside the session, made once it has started and ended
  // before it stops.
  using Companions = std::function<std::shared_ptr<void>()>;

  // `tests` names the program's tests where it tells that they are skipped.
  explicit XEnvironment(std::string tests, Companions companions = {});
  ~XEnvironment() override;

  void SetUp() override;
  void TearDown() override;

  // Why the session could not start; empty when it did.
  static const std::string& whyNot() { return reason(); }

private:
  static std::string& reason();

  std::string tests_;
  Companions companions_;
  std::unique_ptr<XSession> session_;
  std::shared_ptr<void> companion_;
};

// At the top of every test that needs the session.
#define REQUIRE_X()                                                                                \
  do {                                                                                             \
    if (!::tallowmere::testing::XEnvironment::whyNot().empty())                                    \
      GTEST_SKIP() << ::tallowmere::testing::XEnvironment::whyNot();                               \
  } while (false)

} // namespace tallowmere::testing
