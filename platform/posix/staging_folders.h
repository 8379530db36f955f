#pragma once

#include "platform/posix/file_descriptor.h"

#include <string>

namespace tallowmere {

// Staging folders that can be proven ours: each is locked (flock) for as long as its copy
// runs, and recorded in the journal of the state folder with its identity. A folder is taken
// away as a leftover only when it is recorded, still that very folder, named as staging
// folders are, and its lock can be had: a killed program's folder, never a look-alike and never
// one that a running copy fills.

// Makes the folder `name` in the open folder `in`, owner-only, and returns it open and
// locked, recorded at `path`. A folder that cannot be locked or recorded is still made, only
// never taken as a leftover. Throws when the folder cannot be made.
FileDescriptor makeHeldFolder(int in, const std::string& path, const std::string& name,
                              const std::string& journal);
// Removes the held folder and then its record; throws when the folder cannot be removed,
// keeping the record.
void removeHeldFolder(int in, const std::string& path, const std::string& name,
                      const std::string& journal);
// Removes the leftovers in the open folder `in`, or every recorded one; records of folders
// that are gone, or were replaced, go too. Never throws.
void removeLeftoversIn(int in, const std::string& journal);
void removeAllLeftovers(const std::string& journal);

} // namespace tallowmere
