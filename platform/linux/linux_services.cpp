#include "platform/linux/linux_services.h"

#include "platform/linux/accessibility_registry.h"
#include "platform/linux/autostart_entry.h"
#include "platform/linux/configuration_file.h"
#include "platform/linux/desktop_settings.h"
#include "platform/linux/durable_file.h"
#include "platform/linux/file_manager_calls.h"
#include "platform/linux/file_manager_processes.h"
#include "platform/linux/process.h"
#include "platform/linux/settings_pages.h"
#include "platform/linux/user_account.h"
#include "platform/linux/user_folders.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>

namespace tallowmere {
namespace {

std::optional<std::string> processVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

} // namespace

LinuxServices::LinuxServices() : LinuxServices(processVariable, "") {}

LinuxServices::LinuxServices(Environment environment, std::string executable)
    : environment_(std::move(environment)), executable_(std::move(executable)),
      settings_([this]() -> std::optional<std::string> {
        const auto folder = configFolder();
        if (!folder) return std::nullopt;
        return *folder + "/tallowmere/settings";
      }) {}

std::optional<std::string> LinuxServices::variable(const std::string& name) const {
  auto value = environment_ ? environment_(name) : std::nullopt;
  if (value && value->empty()) return std::nullopt;
  return value;
}

std::optional<std::string> LinuxServices::homeFolder() {
  return homeFolderOf(variable("HOME"));
}

std::optional<std::string> LinuxServices::configFolder() {
  if (auto set = variable("XDG_CONFIG_HOME"); set && set->starts_with('/')) return set;
  if (const auto home = homeFolder()) return *home + "/.config";
  return std::nullopt;
}

std::optional<std::string> LinuxServices::stateFile(const std::string& name) {
  if (name.empty() || name.find_first_of(std::string_view("/\0", 2)) != std::string::npos ||
      name == "." || name == "..")
    return std::nullopt;
  std::string base;
  if (auto set = variable("XDG_STATE_HOME"); set && set->starts_with('/'))
    base = *set;
  else if (const auto home = homeFolder())
    base = *home + "/.local/state";
  else
    return std::nullopt;
  return base + "/tallowmere/" + name;
}

std::optional<std::string> LinuxServices::readState(const std::string& name, std::size_t limit) {
  const auto file = stateFile(name);
  if (!file) return std::nullopt;
  return readConfiguration(*file, stateRefused_, limit);
}

void LinuxServices::writeState(const std::string& name, const std::string& contents) {
  const auto file = stateFile(name);
  if (!file)
    throw std::system_error(ENOENT, std::generic_category(), "no state folder for " + name);
  const std::string folder = file->substr(0, file->rfind('/'));
  std::error_code made;
  std::filesystem::create_directories(folder.substr(0, folder.rfind('/')), made);
  // The program's own folder is the user's alone: what was filed where is nobody else's.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::system_error(errno, std::generic_category(), folder);
  replaceFile(*file, contents);
}

std::optional<std::string> LinuxServices::userFolder(UserFolder folder) {
  const auto home = homeFolder();
  const auto config = configFolder();
  const auto userDirs =
      config ? readConfiguration(*config + "/user-dirs.dirs", userDirsRefused_) : std::nullopt;
  return xdgUserFolder(folder, userDirs, home);
}

bool LinuxServices::readable(const std::string& folder) {
  DIR* stream = ::opendir(folder.c_str());
  if (stream == nullptr) return false;
  errno = 0;
  const bool read = ::readdir(stream) != nullptr || errno == 0;
  ::closedir(stream);
  return read;
}

FolderAccess LinuxServices::folderAccess(const std::string& folder) {
  struct stat status {};
  if (::stat(folder.c_str(), &status) != 0)
    return errno == ENOENT ? FolderAccess::absent : FolderAccess::refused;
  if (!S_ISDIR(status.st_mode) || !readable(folder)) return FolderAccess::refused;
  return ::access(folder.c_str(), W_OK | X_OK) == 0 ? FolderAccess::granted : FolderAccess::refused;
}

std::optional<int> LinuxServices::run(const std::string& tool,
                                      const std::vector<std::string>& arguments) {
  return runTool(tool, arguments);
}

bool LinuxServices::open(const std::string& address) {
  return openAddress(address);
}

std::string LinuxServices::executable() const {
  return executable_.empty() ? runningExecutable() : executable_;
}

std::optional<std::string> LinuxServices::resource(const std::string& name,
                                                   const std::string& extension) {
  return resourceBeside(executable(), name, extension);
}

void LinuxServices::alert(const std::string& title, const std::string& text) {
  std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
}

std::optional<bool> LinuxServices::readOnlyVolume(const std::string& path) {
  struct statvfs volume {};
  if (::statvfs(path.c_str(), &volume) != 0) return std::nullopt;
  return (volume.f_flag & ST_RDONLY) != 0;
}

void LinuxServices::terminate() {
  std::exit(0);
}

bool LinuxServices::reveal(const std::vector<std::string>& paths) {
  if (paths.empty()) return false;
  if (showItems(paths)) return true;
  const auto folder = containingFolderAddress(paths.front());
  return folder && open(*folder);
}

std::string LinuxServices::fullUserName() {
  const auto account = userAccount();
  return account ? account->fullName : "";
}

bool LinuxServices::reduceMotion() {
  return desktopReducesMotion();
}

std::string LinuxServices::searchPath() const {
  // As execvp searches without PATH.
  return variable("PATH").value_or("/bin:/usr/bin");
}

bool LinuxServices::hasSettings(SettingsPage page) {
  if (page != SettingsPage::accessibility) return false;
  return firstOnPath(accessibilitySettingsCommands(variable("XDG_CURRENT_DESKTOP").value_or("")),
                     searchPath())
      .has_value();
}

bool LinuxServices::openSettings(SettingsPage page) {
  if (page != SettingsPage::accessibility) return false;
  const auto command = firstOnPath(
      accessibilitySettingsCommands(variable("XDG_CURRENT_DESKTOP").value_or("")), searchPath());
  return command && startTool(command->program, command->arguments);
}

std::vector<UnreadableFileManager> LinuxServices::unreadableFileManagers() {
  const auto running = runningFileManagers(fileManagers_, "/proc", ::getuid());
  if (running.empty()) return {};
  return withoutTree(fileManagers_, running, accessibilityApplications());
}

std::vector<std::string> LinuxServices::foldersInFileManagers() {
  return openWindowLocations();
}

bool LinuxServices::restartFileManager(const std::string& name) {
  const FileManagerKind* kind = fileManagerNamed(fileManagers_, name);
  if (kind == nullptr || !kind->quits) return false;
  const auto program = findOnPath(kind->command, searchPath());
  if (!program) return false;
  std::vector<std::int32_t> quitting;
  for (const auto& manager : runningFileManagers(fileManagers_, "/proc", ::getuid())) {
    if (manager.kind == kind) quitting.push_back(manager.pid);
  }
  runTool(*program, {"-q"});
  // Started while the old one still runs, the program would hand its window to it and end.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < until) {
    std::erase_if(quitting, [](std::int32_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; });
    if (quitting.empty()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return startTool(*program, {});
}

std::string LinuxServices::temporaryFolder() {
  if (const auto set = variable("TMPDIR"); set && !set->empty() && set->front() == '/') return *set;
  return "/tmp";
}

std::optional<std::string> LinuxServices::autostartFile() {
  const auto folder = configFolder();
  if (!folder) return std::nullopt;
  return *folder + "/autostart/" + autostartName;
}

bool LinuxServices::systemStartsAtLogin() {
  // The first folder that holds the entry decides, as the session reads them.
  for (const auto& folder : systemAutostartFolders(variable("XDG_CONFIG_DIRS"))) {
    if (const auto text = readConfiguration(folder + "/" + autostartName, autostartRefused_))
      return autostartEnabled(*text);
  }
  return false;
}

bool LinuxServices::startsAtLogin() {
  const auto file = autostartFile();
  if (const auto text = file ? readConfiguration(*file, autostartRefused_) : std::nullopt)
    return autostartEnabled(*text);
  return systemStartsAtLogin();
}

void LinuxServices::setStartsAtLogin(bool start) {
  const auto file = autostartFile();
  if (!file) throw std::system_error(ENOENT, std::generic_category(), "no home folder");
  if (start) {
    replaceFile(*file, autostartEntry(executable()));
    return;
  }
  // The user's own entry overrides the system's of the same name: a hidden one stops it.
  if (systemStartsAtLogin()) {
    replaceFile(*file, autostartEntry(executable()) + "Hidden=true\n");
    return;
  }
  if (::unlink(file->c_str()) != 0 && errno != ENOENT)
    throw std::system_error(errno, std::generic_category(), *file);
}

} // namespace tallowmere
