#pragma once

#include <map>
#include <ostream>
#include <string>

namespace tallowmere::testing {

// What a tree holds, entry by entry, for comparing a tree before and after an operation: the
// kind, permissions, size, contents and modification time of files, and the targets of links.
// Folders' own times are left out: creating and removing entries in them changes those.
struct ImageEntry {
  unsigned mode = 0;
  long long size = 0;
  long long modified = 0;
  std::string contents; // a file's bytes, a link's target
  bool operator==(const ImageEntry&) const = default;
};

// Relative paths ("from/Project/Notes/a.txt") to entries; links are never followed.
using TreeImage = std::map<std::string, ImageEntry>;

TreeImage imageOf(const std::string& folder);
// The image with every key under `from` (the entry itself included) moved under `to`; copy
// keeps the originals too.
TreeImage moved(const TreeImage& image, const std::string& from, const std::string& to);
TreeImage copied(const TreeImage& image, const std::string& from, const std::string& to);
TreeImage without(const TreeImage& image, const std::string& prefix);
// Keys that differ between the two, for a failure message.
std::string differences(const TreeImage& expected, const TreeImage& actual);

} // namespace tallowmere::testing
