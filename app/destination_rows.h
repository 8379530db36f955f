#pragma once

#include "cards/row.h"
#include "platform/file_system.h"
#include "platform/url.h"

#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// The folders that the Destinations card offers, group by group, each in its order.
struct DestinationGroups {
  std::vector<Url> pinned;
  std::vector<Url> recent;
  std::vector<Url> open; // shown in the file managers' windows
  bool operator==(const DestinationGroups&) const = default;
};

// The groups as the card offers them: the recent folders that still pass the destination
// check (each its own root), and the folders of the open windows, given as paths; a folder
// already in an earlier group is not offered again. Reads the file system: not on the main
// thread.
DestinationGroups offeredDestinations(FileSystem& fs, const std::vector<Url>& pinned,
                                      const std::vector<Url>& recent,
                                      const std::vector<std::string>& open);

// The folders of open windows as the card offers them: each absolute path with its links
// resolved, in its order. Reads the file system: not on the main thread.
std::vector<Url> openWindowFolders(FileSystem& fs, const std::vector<std::string>& paths);
// Adds the folders of one source of open windows, after those of the sources before it: each
// folder not in a group yet, nor the root.
void addOpenWindows(DestinationGroups& groups, const std::vector<Url>& folders);

// The card's rows: the heading that pins, always, then its folders; the heading of each
// other group that has folders, then those folders.
struct DestinationRows {
  std::vector<Row> rows;
  std::optional<int> pinRow;
};
DestinationRows destinationRows(const DestinationGroups& groups);

} // namespace tallowmere
