#include "tests/x/x_environment.h"

#include "tests/x/x_session.h"

#include <cstdio>

namespace tallowmere::testing {

XEnvironment::XEnvironment(std::string tests, Companions companions)
    : tests_(std::move(tests)), companions_(std::move(companions)) {}

XEnvironment::~XEnvironment() = default;

void XEnvironment::SetUp() {
  session_ = XSession::start(reason());
  if (!session_) {
    std::printf("%s X tests skipped: %s\n", tests_.c_str(), reason().c_str());
    return;
  }
  if (companions_) companion_ = companions_();
}

void XEnvironment::TearDown() {
  companion_.reset();
  session_.reset();
}

std::string& XEnvironment::reason() {
  static std::string why;
  return why;
}

} // namespace tallowmere::testing
