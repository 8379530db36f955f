#pragma once

#include "platform/services.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tallowmere {

// Services that a test scripts. It starts with no home or user folders, nothing readable, no tools
// and no resources; every address opens. Its desktop starts as one that keeps a per-application
// accessibility decision (whose reset fails) and has both settings pages, and every file
// manager shows its tree. Every call is recorded. Not thread-safe: meant for
// a SimLoop, whose queue work runs on the test's thread.
class SimServices final : public Services {
public:
  struct Run {
    std::string tool;
    std::vector<std::string> arguments;
    bool operator==(const Run&) const = default;
  };

  std::optional<std::string> homeFolder() override { return homeFolder_; }
  std::optional<std::string> userFolder(UserFolder folder) override;
  bool readable(const std::string& folder) override;
  // Absent where set so, else granted where readable and not read-only, else refused; recorded
  // among the reads.
  FolderAccess folderAccess(const std::string& folder) override;
  std::optional<int> run(const std::string& tool,
                         const std::vector<std::string>& arguments) override;
  bool open(const std::string& address) override;
  std::optional<std::string> resource(const std::string& name,
                                      const std::string& extension) override;
  void alert(const std::string& title, const std::string& text) override;
  bool boolDefault(const std::string& key) override;
  void setBoolDefault(const std::string& key, bool value) override;
  void removeDefault(const std::string& key) override;
  std::optional<std::string> textDefault(const std::string& key) override;
  void setTextDefault(const std::string& key, const std::string& value) override;
  std::vector<std::string> listDefault(const std::string& key) override;
  void setListDefault(const std::string& key, const std::vector<std::string>& values) override;
  // Kept in memory for the life of these services, as a session's files outlive the program;
  // none over the limit.
  std::optional<std::string> readState(const std::string& name, std::size_t limit) override;
  // Throws while the settings cannot be stored, and then keeps the file as it was.
  void writeState(const std::string& name, const std::string& contents) override;
  std::string programPath() override { return programPath_; }
  std::optional<bool> readOnlyVolume(const std::string& path) override;
  void terminate() override { ++terminations_; }
  void activate() override { ++activations_; }
  bool reveal(const std::vector<std::string>& paths) override;
  std::string temporaryFolder() override { return temporaryFolder_; }
  std::uint64_t modifierFlags() override { return modifiers_; }
  std::string fullUserName() override { return fullUserName_; }
  bool reduceMotion() override { return reduceMotion_; }
  bool accessibilityResettable() override { return resettable_; }
  bool resetAccessibility() override;
  bool hasSettings(SettingsPage page) override { return pages_.contains(page); }
  bool openSettings(SettingsPage page) override;
  std::vector<UnreadableFileManager> unreadableFileManagers() override;
  // Succeeds for a restartable one of the list, which then shows its tree.
  bool restartFileManager(const std::string& name) override;
  std::vector<std::string> foldersInFileManagers() override { return openFolders_; }
  bool startsAtLogin() override { return startsAtLogin_; }
  // Throws, and keeps the entry as it was, while the settings cannot be stored.
  void setStartsAtLogin(bool start) override;

  // None: the user has no home folder.
  void setHomeFolder(std::optional<std::string> path) { homeFolder_ = std::move(path); }
  // None: the user has no such folder.
  void setUserFolder(UserFolder folder, std::optional<std::string> path);
  void setReadable(const std::string& folder, bool readable);
  // Nothing there (true), or a folder again (false).
  void setAbsent(const std::string& folder, bool absent);
  // A readable folder that the user may not add items to (true).
  void setReadOnlyFolder(const std::string& folder, bool readOnly);
  // The exit status the tool at this path ends with; none: it cannot be started.
  void setTool(const std::string& tool, std::optional<int> status);
  void setOpens(bool opens) { opens_ = opens; }
  // False: the file manager shows nothing that is revealed, though the call is recorded.
  void setReveals(bool reveals) { reveals_ = reveals; }
  // The path of the resource file "{name}.{extension}"; none: the program lacks it.
  void setResource(const std::string& file, std::optional<std::string> path);

  struct Alert {
    std::string title;
    std::string text;
    bool operator==(const Alert&) const = default;
  };
  // Runs while an alert is up, as the user reads it; the alert returns afterwards.
  std::function<void(const Alert&)> onAlert;
  void setProgramPath(std::string path) { programPath_ = std::move(path); }
  // What readOnlyVolume answers for every path; none: it cannot be read.
  void setReadOnly(std::optional<bool> readOnly) { readOnly_ = readOnly; }
  void setTemporaryFolder(std::string path) { temporaryFolder_ = std::move(path); }
  void setModifiers(std::uint64_t flags) { modifiers_ = flags; }
  void setFullUserName(std::string name) { fullUserName_ = std::move(name); }
  void setReduceMotion(bool reduce) { reduceMotion_ = reduce; }
  void setResettable(bool resettable) { resettable_ = resettable; }
  // What resetAccessibility answers.
  void setResetSucceeds(bool succeeds) { resetSucceeds_ = succeeds; }
  // Whether the desktop has the page.
  void setSettings(SettingsPage page, bool present);
  // The folders that the simulated file managers' windows show.
  void setFoldersInFileManagers(std::vector<std::string> folders) {
    openFolders_ = std::move(folders);
  }
  void setUnreadableFileManagers(std::vector<UnreadableFileManager> managers) {
    unreadable_ = std::move(managers);
  }
  // False: the settings cannot be stored, as in a read-only folder; each change then holds
  // for the run and throws std::system_error.
  void setStorable(bool storable) { storable_ = storable; }
  const std::map<std::string, bool>& defaults() const { return defaults_; }
  const std::map<std::string, std::string>& textDefaults() const { return texts_; }
  const std::map<std::string, std::vector<std::string>>& listDefaults() const { return lists_; }
  // The state file's contents; none when there is none.
  std::optional<std::string> stateFile(const std::string& name) const;
  // Puts these contents in its place, or removes it (none), as another program might.
  void setStateFile(const std::string& name, std::optional<std::string> contents);
  // How many times a state file was written.
  std::size_t stateWrites() const { return stateWrites_; }
  // Each change of the login entry that was asked for: true for a write, false for a removal.
  const std::vector<bool>& loginChanges() const { return loginChanges_; }

  const std::vector<Alert>& alerts() const { return alerts_; }
  const std::vector<std::vector<std::string>>& revealed() const { return revealed_; }
  std::size_t terminations() const { return terminations_; }
  std::size_t activations() const { return activations_; }
  const std::vector<std::string>& reads() const { return reads_; }
  const std::vector<Run>& runs() const { return runs_; }
  const std::vector<std::string>& opened() const { return opened_; }
  std::size_t resets() const { return resets_; }
  const std::vector<SettingsPage>& settingsOpened() const { return settingsOpened_; }
  std::size_t fileManagerLooks() const { return looks_; }
  const std::vector<std::string>& restarted() const { return restarted_; }

private:
  std::optional<std::string> homeFolder_;
  std::map<UserFolder, std::string> folders_;
  std::set<std::string> readable_;
  std::set<std::string> absent_;
  std::set<std::string> readOnlyFolders_;
  std::map<std::string, int> tools_;
  bool reveals_ = true;
  bool opens_ = true;
  std::map<std::string, std::string> resources_;
  std::vector<std::string> reads_;
  std::vector<Run> runs_;
  std::vector<std::string> opened_;
  std::vector<Alert> alerts_;
  std::map<std::string, bool> defaults_;
  std::map<std::string, std::string> texts_;
  std::map<std::string, std::vector<std::string>> lists_;
  std::map<std::string, std::string> states_;
  std::size_t stateWrites_ = 0;
  bool storable_ = true;
  std::string programPath_ = "/usr/bin/tallowmere";
  std::optional<bool> readOnly_ = false;
  std::string temporaryFolder_ = "/tmp";
  std::uint64_t modifiers_ = 0;
  std::string fullUserName_;
  bool reduceMotion_ = false;
  bool resettable_ = true;
  bool resetSucceeds_ = false;
  std::size_t resets_ = 0;
  std::set<SettingsPage> pages_{SettingsPage::accessibility, SettingsPage::folderAccess};
  std::vector<SettingsPage> settingsOpened_;
  std::vector<UnreadableFileManager> unreadable_;
  std::vector<std::string> openFolders_;
  std::size_t looks_ = 0;
  std::vector<std::string> restarted_;
  bool startsAtLogin_ = false;
  std::vector<bool> loginChanges_;
  std::vector<std::vector<std::string>> revealed_;
  std::size_t terminations_ = 0;
  std::size_t activations_ = 0;
};

} // namespace tallowmere
