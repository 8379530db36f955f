#pragma once

#include "platform/services.h"

#include <array>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

// A file manager that the program reads, as its process is known.
struct FileManagerKind {
  std::string_view command; // its program, and its process's name (/proc/<pid>/comm)
  std::string_view name;    // as the user knows it
  bool quits;               // "{command} -q" quits the running one
  // The environment line that it shows its tree only with; empty when it needs none.
  std::string_view setting;
};

// Caja and Nautilus quit with -q (their manual pages); PCManFM has no quit option, and as a
// GTK 2 program loads the accessibility bridge only when GTK_MODULES asks for it.
inline constexpr std::array<FileManagerKind, 3> fileManagerKinds{{
    {"caja", "Caja", true, ""},
    {"nautilus", "Files", true, ""},
    {"pcmanfm", "PCManFM", false, "GTK_MODULES=gail:atk-bridge"},
}};

// The kind that the user knows by this name; null for none.
const FileManagerKind* fileManagerNamed(std::string_view name);

struct RunningFileManager {
  std::int32_t pid = 0;
  const FileManagerKind* kind = nullptr;
  // Its environment could be read and lacks part of the kind's setting.
  bool lacksSetting = false;
};

// The processes of the user `uid` (real and effective) that run a file manager of the table,
// read from the proc file system mounted at `root` ("/proc"); their environment is read only
// for those, and a process that ends meanwhile is passed over.
std::vector<RunningFileManager> runningFileManagers(const std::string& root, unsigned uid);

// The running file managers that show no accessible tree, each kind once in the table's order:
// those whose process has no application on the accessibility bus, given the processes that
// have one; when the bus cannot tell (none), only those that lack their setting.
std::vector<UnreadableFileManager>
withoutTree(const std::vector<RunningFileManager>& running,
            const std::optional<std::set<std::int32_t>>& registered);

} // namespace tallowmere
