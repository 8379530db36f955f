#pragma once

#include "platform/file_system.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tallowmere {

// One staging folder that a program of this user made: where, and which folder it was.
struct StagingRecord {
  std::string path;
  std::uint64_t device = 0;
  std::uint64_t node = 0;
  Timestamp birth;
  bool operator==(const StagingRecord&) const = default;
};

// The journal never grows past this; reading more counts as damage.
inline constexpr std::size_t journalLimit = 64 * 1024;

// Where the program keeps its state: $XDG_STATE_HOME/tallowmere when that is absolute, else
// ~/.local/state/tallowmere.
std::string stateFolder(const std::string& home);

// The records of the journal in the folder; a missing, oversized or damaged journal reads as
// empty. The journal is only ever replaced whole, so no lock is needed to read it.
std::vector<StagingRecord> readJournal(const std::string& folder);

// Changes the records under the journal's lock, so that threads and processes take turns: the
// new journal goes to a temporary file, is synced and renamed over the old one. The folder is
// made, owner-only, when missing. The oldest records go first when the rest would not fit.
void updateJournal(const std::string& folder,
                   const std::function<void(std::vector<StagingRecord>&)>& change);

} // namespace tallowmere
