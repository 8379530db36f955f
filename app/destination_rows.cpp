#include "app/destination_rows.h"

#include "app/messages.h"
#include "filing/filing.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace tallowmere {
namespace {

bool among(const std::vector<Url>& folders, const Url& folder) {
  return std::any_of(folders.begin(), folders.end(),
                     [&](const Url& other) { return other.path() == folder.path(); });
}

Row headingRow(const char* title) {
  Row row;
  row.title = title;
  row.heading = true;
  return row;
}

Row folderRow(const Url& folder) {
  return {folder.lastPathComponent(), folder, false, std::nullopt, std::nullopt};
}

} // namespace

DestinationGroups offeredDestinations(FileSystem& fs, const std::vector<Url>& pinned,
                                      const std::vector<Url>& recent,
                                      const std::vector<std::string>& open) {
  DestinationGroups groups;
  for (const auto& folder : pinned)
    groups.pinned.push_back(Filing::canonical(fs, folder));
  for (const auto& folder : recent) {
    if (among(groups.pinned, folder) || among(groups.recent, folder)) continue;
    try {
      groups.recent.push_back(Filing::checked(fs, folder, folder));
    } catch (const std::exception&) {
      // A folder that moved, went or became a link is not offered.
    }
  }
  addOpenWindows(groups, openWindowFolders(fs, open));
  return groups;
}

std::vector<Url> openWindowFolders(FileSystem& fs, const std::vector<std::string>& paths) {
  std::vector<Url> folders;
  for (const auto& path : paths) {
    if (path.empty() || path.front() != '/') continue;
    try {
      folders.push_back(Filing::canonical(fs, Url::file(path, true)));
    } catch (const std::invalid_argument&) {
      // A path with a NUL names no folder.
    }
  }
  return folders;
}

void addOpenWindows(DestinationGroups& groups, const std::vector<Url>& folders) {
  for (const auto& folder : folders) {
    if (folder.path() == "/" || among(groups.pinned, folder) || among(groups.recent, folder) ||
        among(groups.open, folder))
      continue;
    groups.open.push_back(folder);
  }
}

DestinationRows destinationRows(const DestinationGroups& groups) {
  DestinationRows made;
  made.pinRow = 0;
  made.rows.push_back(headingRow(message::pinnedHeading));
  for (const auto& folder : groups.pinned)
    made.rows.push_back(folderRow(folder));
  const auto add = [&](const char* title, const std::vector<Url>& folders) {
    if (folders.empty()) return;
    made.rows.push_back(headingRow(title));
    for (const auto& folder : folders)
      made.rows.push_back(folderRow(folder));
  };
  add(message::recentHeading, groups.recent);
  add(message::openWindowsHeading, groups.open);
  return made;
}

} // namespace tallowmere
