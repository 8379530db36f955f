#pragma once

#include "tests/support/temporary_folder.h"

#include <optional>
#include <string>

namespace tallowmere::testing {

// A fresh $XDG_STATE_HOME for the life of the object, so that a test's staging journal is its
// own and never the user's; the earlier value comes back at the end.
class StateFolder {
public:
  StateFolder();
  StateFolder(const StateFolder&) = delete;
  StateFolder& operator=(const StateFolder&) = delete;
  ~StateFolder();

  // Where the program keeps its journal.
  std::string journal() const { return folder_ / "tallowmere"; }

private:
  TemporaryFolder folder_;
  std::optional<std::string> earlier_;
};

} // namespace tallowmere::testing
