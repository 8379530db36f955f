#pragma once

#include "platform/file_system.h"
#include "platform/url.h"

#include <vector>

namespace tallowmere {

// The subfolders and regular files of one folder, each group in the file browser's order.
struct Listing {
  std::vector<Url> folders;
  std::vector<Url> files;

  // Leaves out hidden entries (a leading dot, or named in the folder's ".hidden" file),
  // links and anything that is neither folder nor file. Throws the platform's error when the
  // folder cannot be listed; an entry whose kind cannot be read is left out.
  static Listing read(FileSystem& fs, const Url& folder);
};

} // namespace tallowmere
