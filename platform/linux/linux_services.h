#pragma once

#include "platform/linux/file_manager_processes.h"
#include "platform/linux/settings_file.h"
#include "platform/services.h"

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// The services of a Linux desktop session: XDG user folders, tools started with
// posix_spawn, addresses opened through GIO, and resources installed beside the program.
class LinuxServices : public Services {
public:
  // The value of an environment variable; none when unset.
  using Environment = std::function<std::optional<std::string>(const std::string& name)>;

  // The process's environment; resources beside the running executable (/proc/self/exe).
  LinuxServices();
  // This environment, and resources beside the executable at this path.
  LinuxServices(Environment environment, std::string executable);

  // $HOME when it is absolute, else the account database's home folder; without trailing
  // slashes.
  std::optional<std::string> homeFolder() override;
  // As xdg-user-dir tells them: the entry in $XDG_CONFIG_HOME/user-dirs.dirs (by default
  // ~/.config/user-dirs.dirs), else ~/Desktop for the desktop and the home folder for the
  // others; none without a home folder. XDG_*_DIR variables of the environment are not
  // read, as GLib and the file managers built on it do not read them. A user-dirs.dirs that is
  // not a regular file of at most 64 KiB counts as absent.
  std::optional<std::string> userFolder(UserFolder folder) override;
  bool readable(const std::string& folder) override;
  // Absent when nothing is at the path (a dangling link included); granted when it is a
  // folder that can be read and that the user may write and search; else refused.
  FolderAccess folderAccess(const std::string& folder) override;
  std::optional<int> run(const std::string& tool,
                         const std::vector<std::string>& arguments) override;
  bool open(const std::string& address) override;
  // Looked for in the program's resources folder: "resources" beside the executable, else
  // "../share/tallowmere" from the executable's folder, as installed.
  std::optional<std::string> resource(const std::string& name,
                                      const std::string& extension) override;
  // Without a windowing toolkit here the alert goes to standard error; the desktop backend
  // shows a real one.
  void alert(const std::string& title, const std::string& text) override;
  // Kept in $XDG_CONFIG_HOME/tallowmere/settings (by default ~/.config/...), as SettingsFile
  // keeps them.
  bool boolDefault(const std::string& key) override { return settings_.value(key); }
  void setBoolDefault(const std::string& key, bool value) override { settings_.set(key, value); }
  void removeDefault(const std::string& key) override { settings_.remove(key); }
  std::optional<std::string> textDefault(const std::string& key) override {
    return settings_.text(key);
  }
  void setTextDefault(const std::string& key, const std::string& value) override {
    settings_.setText(key, value);
  }
  std::vector<std::string> listDefault(const std::string& key) override {
    return settings_.list(key);
  }
  void setListDefault(const std::string& key, const std::vector<std::string>& values) override {
    settings_.setList(key, values);
  }
  // In $XDG_STATE_HOME/tallowmere (by default ~/.local/state/tallowmere), owner-only.
  std::optional<std::string> readState(const std::string& name, std::size_t limit) override;
  void writeState(const std::string& name, const std::string& contents) override;
  std::string programPath() override { return executable(); }
  std::optional<bool> readOnlyVolume(const std::string& path) override;
  void terminate() override;
  void activate() override {}
  // Through the file manager's org.freedesktop.FileManager1 ShowItems, else by opening the
  // folder of the first item.
  bool reveal(const std::vector<std::string>& paths) override;
  std::string temporaryFolder() override;
  // Keyboard state needs the windowing system; the desktop backend tells it.
  std::uint64_t modifierFlags() override { return 0; }
  // The first comma-separated part of the user's GECOS field; empty without one.
  std::string fullUserName() override;
  // The desktop's "enable-animations" setting (org.gnome.desktop.interface) turned off;
  // false where the desktop has no such setting.
  bool reduceMotion() override;
  // The accessibility switch is the desktop's, for every application: there is no decision of
  // the program's own to remove.
  bool accessibilityResettable() override { return false; }
  bool resetAccessibility() override { return false; }
  // The accessibility page of the desktop that $XDG_CURRENT_DESKTOP names, where its command
  // is on $PATH; no folder page, since the folders' own permissions decide.
  bool hasSettings(SettingsPage page) override;
  bool openSettings(SettingsPage page) override;
  // The file managers that the program reads, whose processes the two calls below look for;
  // none until told. Told once, before any of those calls.
  void readFileManagers(const std::vector<FileManagerProcess>& processes) {
    fileManagers_ = fileManagerKinds(processes);
  }
  // The processes of this user (/proc) of those file managers that have no application on the
  // accessibility bus.
  std::vector<UnreadableFileManager> unreadableFileManagers() override;
  // "{program} -q" from $PATH, a wait of up to five seconds for the user's processes of it to
  // end, and the program started again.
  bool restartFileManager(const std::string& name) override;
  // What a file manager on the session bus tells of its windows (org.freedesktop.FileManager1
  // OpenWindowsWithLocations), without starting one.
  std::vector<std::string> foldersInFileManagers() override;
  // By the XDG autostart convention: the entry tallowmere.desktop in $XDG_CONFIG_HOME/autostart
  // (by default ~/.config/autostart), which starts the running executable, or else one that
  // the system's autostart folders of $XDG_CONFIG_DIRS hold; it counts unless it is hidden or
  // switched off. Off removes the user's entry, or hides the system's.
  bool startsAtLogin() override;
  void setStartsAtLogin(bool start) override;

private:
  std::optional<std::string> variable(const std::string& name) const;
  // $XDG_CONFIG_HOME when it is absolute, else .config in the home folder.
  std::optional<std::string> configFolder();
  std::string executable() const;
  std::string searchPath() const;
  // The path of the state file; none without a home folder or for a name that is no word.
  std::optional<std::string> stateFile(const std::string& name);
  // The user's own autostart entry; none without a configuration folder.
  std::optional<std::string> autostartFile();
  // Whether an entry of the system's autostart folders starts the program.
  bool systemStartsAtLogin();

  Environment environment_;
  std::string executable_; // empty: read /proc/self/exe
  SettingsFile settings_;
  std::vector<FileManagerKind> fileManagers_;
  // Whether a refused user-dirs.dirs file was told of.
  std::atomic<bool> userDirsRefused_{false};
  // Whether a refused state file was told of.
  std::atomic<bool> stateRefused_{false};
  // Whether a refused autostart entry was told of.
  std::atomic<bool> autostartRefused_{false};
};

} // namespace tallowmere
