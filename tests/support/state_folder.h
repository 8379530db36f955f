#pragma once

#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

#include <string>

namespace tallowmere::testing {

// A fresh $XDG_STATE_HOME for the life of the object, so that a test's staging journal is its
// own and never the user's; the earlier value comes back at the end.
class StateFolder {
public:
  StateFolder() = default;
  StateFolder(const StateFolder&) = delete;
  StateFolder& operator=(const StateFolder&) = delete;

  // Where the program keeps its journal.
  std::string journal() const { return folder_ / "tallowmere"; }

private:
  TemporaryFolder folder_;
  ScopedEnvironment variable_{"XDG_STATE_HOME", folder_.path()};
};

} // namespace tallowmere::testing
