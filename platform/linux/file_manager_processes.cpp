#include "platform/linux/file_manager_processes.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <sstream>

namespace tallowmere {
namespace {

// The environment of a process is at most what the kernel lets one exec pass on.
constexpr std::size_t fileLimit = 4 * 1024 * 1024;

// The contents of a file of the proc file system, whose size it does not tell; none when it
// cannot be read whole.
std::optional<std::string> readProcFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (true) {
    const auto got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0 || text.size() + static_cast<std::size_t>(got) > fileLimit) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

// Whether the status file says the process's real and effective users are `uid`.
bool ownedBy(const std::string& status, unsigned uid) {
  std::istringstream lines(status);
  std::string line;
  while (std::getline(lines, line)) {
    if (!line.starts_with("Uid:")) continue;
    std::istringstream ids(line.substr(4));
    unsigned real = 0;
    unsigned effective = 0;
    return (ids >> real >> effective) && real == uid && effective == uid;
  }
  return false;
}

// Whether the environment (NUL-separated) lacks part of "NAME=a:b": the variable, or one of
// the colon-separated items it must list.
bool lacks(const std::string& environment, std::string_view setting) {
  const auto equals = setting.find('=');
  if (equals == std::string_view::npos) return false;
  const std::string prefix(setting.substr(0, equals + 1));
  std::string_view value;
  bool found = false;
  for (std::size_t start = 0; start < environment.size();) {
    const auto end = std::min(environment.find('\0', start), environment.size());
    const std::string_view entry(environment.data() + start, end - start);
    if (entry.starts_with(prefix)) {
      value = entry.substr(prefix.size());
      found = true;
    }
    start = end + 1;
  }
  if (!found) return true;
  auto needed = setting.substr(equals + 1);
  while (!needed.empty()) {
    const auto colon = needed.find(':');
    const auto item = needed.substr(0, colon);
    bool listed = false;
    for (auto rest = value; !listed;) {
      const auto next = rest.find(':');
      listed = rest.substr(0, next) == item;
      if (next == std::string_view::npos) break;
      rest = rest.substr(next + 1);
    }
    if (!listed) return true;
    needed = colon == std::string_view::npos ? std::string_view{} : needed.substr(colon + 1);
  }
  return false;
}

} // namespace

std::vector<FileManagerKind> fileManagerKinds(const std::vector<FileManagerProcess>& processes) {
  std::vector<FileManagerKind> kinds;
  for (const auto& process : processes) {
    FileManagerKind kind{process.command, process.name};
    kind.quits =
        process.command == "caja" || process.command == "nautilus" || process.command == "thunar";
    if (process.command == "pcmanfm") kind.setting = "GTK_MODULES=gail:atk-bridge";
    kinds.push_back(std::move(kind));
  }
  return kinds;
}

const FileManagerKind* fileManagerNamed(const std::vector<FileManagerKind>& kinds,
                                        std::string_view name) {
  for (const auto& kind : kinds) {
    if (kind.name == name) return &kind;
  }
  return nullptr;
}

std::vector<RunningFileManager> runningFileManagers(const std::vector<FileManagerKind>& kinds,
                                                    const std::string& root, unsigned uid) {
  std::vector<RunningFileManager> running;
  DIR* folder = ::opendir(root.c_str());
  if (folder == nullptr) return running;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name(entry->d_name);
    std::int32_t pid = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
    if (error != std::errc() || end != name.data() + name.size() || pid <= 0) continue;
    const std::string process = root + "/" + std::string(name);
    auto comm = readProcFile(process + "/comm");
    if (!comm) continue;
    if (comm->ends_with('\n')) comm->pop_back();
    const auto kind =
        std::find_if(kinds.begin(), kinds.end(), [&](const auto& k) { return k.command == *comm; });
    if (kind == kinds.end()) continue;
    const auto status = readProcFile(process + "/status");
    if (!status || !ownedBy(*status, uid)) continue;
    RunningFileManager manager{pid, &*kind, false};
    if (!kind->setting.empty()) {
      const auto environment = readProcFile(process + "/environ");
      manager.lacksSetting = environment && lacks(*environment, kind->setting);
    }
    running.push_back(manager);
  }
  ::closedir(folder);
  std::sort(running.begin(), running.end(),
            [](const auto& a, const auto& b) { return a.pid < b.pid; });
  return running;
}

std::vector<UnreadableFileManager>
withoutTree(const std::vector<FileManagerKind>& kinds,
            const std::vector<RunningFileManager>& running,
            const std::optional<std::set<std::int32_t>>& registered) {
  std::vector<UnreadableFileManager> unreadable;
  for (const auto& kind : kinds) {
    bool hidden = false;
    bool lacking = false;
    for (const auto& manager : running) {
      if (manager.kind != &kind) continue;
      const bool shown = registered ? registered->contains(manager.pid) : !manager.lacksSetting;
      if (shown) continue;
      hidden = true;
      lacking = lacking || manager.lacksSetting;
    }
    if (!hidden) continue;
    unreadable.push_back({kind.name, kind.quits, lacking ? kind.setting : std::string()});
  }
  return unreadable;
}

} // namespace tallowmere
