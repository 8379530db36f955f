#include "tests/support/state_folder.h"

#include <cstdlib>

namespace tallowmere::testing {

StateFolder::StateFolder() {
  if (const char* value = std::getenv("XDG_STATE_HOME")) earlier_ = value;
  ::setenv("XDG_STATE_HOME", folder_.path().c_str(), 1);
}

StateFolder::~StateFolder() {
  if (earlier_)
    ::setenv("XDG_STATE_HOME", earlier_->c_str(), 1);
  else
    ::unsetenv("XDG_STATE_HOME");
}

} // namespace tallowmere::testing
