#pragma once

#include "tests/qt/x_session.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace tallowmere::testing {

// The X session and the application on it, made before the first test and removed after the
// last; every test skips, saying why, when the session cannot start here.
class XEnvironment final : public ::testing::Environment {
public:
  XEnvironment(int argc, char** argv) : argc_(argc), argv_(argv) {}

  void SetUp() override {
    session_ = XSession::start(whyNot());
    if (!session_) {
      std::printf("qt X tests skipped: %s\n", whyNot().c_str());
      return;
    }
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // Without a session bus Qt docks its tray icon through the X tray protocol.
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    application_ = std::make_unique<QApplication>(argc_, argv_);
    QApplication::setQuitOnLastWindowClosed(false);
  }

  void TearDown() override {
    application_.reset();
    session_.reset();
  }

  // Why the session could not start; empty when it did.
  static std::string& whyNot() {
    static std::string reason;
    return reason;
  }

private:
  int argc_;
  char** argv_;
  std::unique_ptr<XSession> session_;
  std::unique_ptr<QApplication> application_;
};

// At the top of every test.
#define REQUIRE_X_SESSION()                                                                        \
  do {                                                                                             \
    if (!::tallowmere::testing::XEnvironment::whyNot().empty())                                    \
      GTEST_SKIP() << ::tallowmere::testing::XEnvironment::whyNot();                               \
  } while (false)

} // namespace tallowmere::testing
