#pragma once

#include "tests/linux/private_bus.h"
#include "tests/qt/x_session.h"
#include "tests/support/temporary_folder.h"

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
    // A session bus of the tests' own, never the machine's, which goes away while the tests'
    // process still runs, as a desktop's does at logout. Without a tray watcher on it, or
    // without a bus, Qt docks its tray icon through the X tray protocol.
    folder_ = std::make_unique<TemporaryFolder>();
    bus_ = std::make_unique<PrivateBus>(folder_->path());
    if (bus_->address().empty()) {
      ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    } else {
      ::setenv("DBUS_SESSION_BUS_ADDRESS", bus_->address().c_str(), 1);
    }
    application_ = std::make_unique<QApplication>(argc_, argv_);
    QApplication::setQuitOnLastWindowClosed(false);
  }

  void TearDown() override {
    // The bus's clients end before it, and it before the X session.
    application_.reset();
    bus_.reset();
    folder_.reset();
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
  std::unique_ptr<TemporaryFolder> folder_;
  std::unique_ptr<PrivateBus> bus_;
  std::unique_ptr<QApplication> application_;
};

// At the top of every test.
#define REQUIRE_X_SESSION()                                                                        \
  do {                                                                                             \
    if (!::tallowmere::testing::XEnvironment::whyNot().empty())                                    \
      GTEST_SKIP() << ::tallowmere::testing::XEnvironment::whyNot();                               \
  } while (false)

} // namespace tallowmere::testing
