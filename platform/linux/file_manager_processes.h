#pragma once

#include "platform/services.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

// A file manager that the program reads, as the user knows it and as its process is named;
// the program's table of them is handed in by its composition.
struct FileManagerProcess {
  std::string name;    // as the user knows it
  std::string command; // its program, and its process's name (/proc/<pid>/comm)
};

// A file manager that the program reads, as its process is known.
struct FileManagerKind {
  std::string command; // its program, and its process's name (/proc/<pid>/comm)
  std::string name;    // as the user knows it
  bool quits = false;  // "{command} -q" quits the running one
  // The environment line that it shows its tree only with; empty when it needs none.
  std::string setting = {};
};

// The kinds of these file managers, in their order, with what this desktop knows of quitting
// each and of the setting it needs: Caja, Nautilus and Thunar quit with -q (their manual
// pages); PCManFM and Dolphin have no quit option, and PCManFM as a GTK 2 program loads the
// accessibility bridge only when GTK_MODULES asks for it.
std::vector<FileManagerKind> fileManagerKinds(const std::vector<FileManagerProcess>& processes);

// The kind that the user knows by this name; null for none.
const FileManagerKind* fileManagerNamed(const std::vector<FileManagerKind>& kinds,
                                        std::string_view name);

struct RunningFileManager {
  std::int32_t pid = 0;
  const FileManagerKind* kind = nullptr;
  // Its environment could be read and lacks part of the kind's setting.
  bool lacksSetting = false;
};

// The processes of the user `uid` (real and effective) that run a file manager of these kinds,
// read from the proc file system mounted at `root` ("/proc"); their environment is read only
// for those, and a process that ends meanwhile is passed over. Each points into `kinds`.
std::vector<RunningFileManager> runningFileManagers(const std::vector<FileManagerKind>& kinds,
                                                    const std::string& root, unsigned uid);

// The running file managers that show no accessible tree, each kind once in the order of `kinds`:
// those whose process has no application on the accessibility bus, given the processes that
// have one; when the bus cannot tell (none), only those that lack their setting.
std::vector<UnreadableFileManager>
withoutTree(const std::vector<FileManagerKind>& kinds,
            const std::vector<RunningFileManager>& running,
            const std::optional<std::set<std::int32_t>>& registered);

} // namespace tallowmere
