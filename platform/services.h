#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// The user's own folders that the setup asks access to.
enum class UserFolder { desktop, documents, downloads };

// What the folder test finds of one of them.
enum class FolderAccess {
  granted, // the user may read it and add items to it
  absent,  // nothing is there: nothing to allow or refuse
  refused, // it cannot be read or written, or is no folder
};

// The desktop's settings pages that the setup sends the user to.
enum class SettingsPage {
  accessibility, // the one that shows the desktop's accessibility switch
  folderAccess,  // the one where the system keeps each application's access to folders
};

// A file manager of the user's that the program reads but that shows it no accessible tree,
// and what brings the tree.
struct UnreadableFileManager {
  std::string name;         // as the user knows it: "Caja", "Files", "PCManFM"
  bool restartable = false; // restartFileManager can quit it and start it again
  // The environment line that it runs without and needs, such as
  // "GTK_MODULES=gail:atk-bridge"; empty when it lacks none and a restart is enough.
  std::string missingSetting;
  bool operator==(const UnreadableFileManager&) const = default;
};

// What the program asks of the desktop session and the operating system besides files,
// windows and the pointer. Methods that say so may be called from any thread; the others
// only from the main thread.
class Services {
public:
  Services() = default;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;
  virtual ~Services() = default;

  // The user's home folder, the one that every other part means by it (the file system's
  // refusal, a location's "~"); none when the user has none. Any thread.
  virtual std::optional<std::string> homeFolder() = 0;
  // The path of the user's folder of this kind, which need not exist; none when the user
  // has none. Any thread.
  virtual std::optional<std::string> userFolder(UserFolder folder) = 0;
  // True when the folder can be opened and its first entry read (an empty folder can);
  // false on any failure. May block while the system asks the user. Any thread.
  virtual bool readable(const std::string& folder) = 0;
  // Whether the user may read the folder and add items to it, whether nothing is there, or
  // neither; may block as readable does. Any thread.
  virtual FolderAccess folderAccess(const std::string& folder) = 0;
  // Runs the program at this absolute path with these arguments (no shell, no search of
  // PATH) and waits for it to end. Its exit status; none when it could not be started or
  // did not exit by itself. Any thread.
  virtual std::optional<int> run(const std::string& tool,
                                 const std::vector<std::string>& arguments) = 0;
  // Hands the address to the desktop's handler for its scheme; false when none took it.
  virtual bool open(const std::string& address) = 0;
  // The path of the program's resource file with this name and extension ("txt"); none
  // when the program has no such file. Any thread.
  virtual std::optional<std::string> resource(const std::string& name,
                                              const std::string& extension) = 0;

  // Shows a modal alert with this title and text, in front of other applications, and
  // returns once the user dismissed it. Main thread.
  virtual void alert(const std::string& title, const std::string& text) = 0;
  // The boolean setting stored under key; false when absent or unreadable. Main thread.
  virtual bool boolDefault(const std::string& key) = 0;
  // Stores the setting at once, so that it outlives the process; throws std::system_error
  // when it cannot be stored, and the setting then lasts until the process ends. Main thread.
  virtual void setBoolDefault(const std::string& key, bool value) = 0;
  // Removes the setting, as setBoolDefault stores one.
  virtual void removeDefault(const std::string& key) = 0;
  // The text setting stored under key, any bytes; none when absent, unreadable or no text.
  // Main thread.
  virtual std::optional<std::string> textDefault(const std::string& key) = 0;
  // Stores it as setBoolDefault does.
  virtual void setTextDefault(const std::string& key, const std::string& value) = 0;
  // The list of texts stored under key, in its order; empty when absent, unreadable or no
  // list. Main thread.
  virtual std::vector<std::string> listDefault(const std::string& key) = 0;
  // Stores it as setBoolDefault does; an empty list removes the setting.
  virtual void setListDefault(const std::string& key, const std::vector<std::string>& values) = 0;
  // The program's state file of this name (one word), as writeState last left it; none when
  // absent, and when it is no regular file of at most `limit` bytes or cannot be read, the
  // first such refusal told on standard error. Any thread.
  virtual std::optional<std::string> readState(const std::string& name, std::size_t limit) = 0;
  // Replaces the state file whole, never leaving half of it, even after a crash; throws
  // std::system_error when it cannot, and the file stays as it was. Any thread.
  virtual void writeState(const std::string& name, const std::string& contents) = 0;
  // The path of the running program itself. Any thread.
  virtual std::string programPath() = 0;
  // Whether the volume holding the path is mounted read-only; none when that cannot be
  // read. Any thread.
  virtual std::optional<bool> readOnlyVolume(const std::string& path) = 0;
  // Ends the program once the current event is handled. Main thread.
  virtual void terminate() = 0;
  // Brings the program to the front, ahead of other applications. Main thread.
  virtual void activate() = 0;
  // Opens a file-manager window with these items selected; false when none could be shown.
  // Main thread.
  virtual bool reveal(const std::vector<std::string>& paths) = 0;
  // The user's temporary folder. Any thread.
  virtual std::string temporaryFolder() = 0;
  // The keyboard modifiers held at this moment (Modifier bits). Main thread.
  virtual std::uint64_t modifierFlags() = 0;
  // The user's full name as the system knows it; empty when it has none. Main thread.
  virtual std::string fullUserName() = 0;
  // Whether the user asked the desktop to reduce motion (no animations). Main thread.
  virtual bool reduceMotion() = 0;

  // Whether the system keeps an accessibility decision of the program's own that
  // resetAccessibility can remove, so that the user is asked again; false where the
  // accessibility switch is the desktop's, one for every application. Any thread.
  virtual bool accessibilityResettable() = 0;
  // Removes that decision and waits until it is gone; false when it could not be removed,
  // or the system keeps none. Any thread.
  virtual bool resetAccessibility() = 0;
  // Whether the desktop has this settings page and the program can open it. Any thread.
  virtual bool hasSettings(SettingsPage page) = 0;
  // Opens the page without waiting for the user to close it; false when the desktop has
  // none or it could not be opened. Main thread.
  virtual bool openSettings(SettingsPage page) = 0;
  // The user's running file managers, of those the program reads, that show no accessible
  // tree: started before the accessibility bus was on, or without a setting they need. Empty
  // when every one shows its tree or the bus cannot tell. May wait on the bus. Any thread.
  virtual std::vector<UnreadableFileManager> unreadableFileManagers() = 0;
  // Quits the user's file manager of this name with its own quit command and starts it
  // again; false when it has no such command, or could not be started again. May wait a few
  // seconds for it to end. Any thread.
  virtual bool restartFileManager(const std::string& name) = 0;
  // The folders that the user's file-manager windows show, as absolute paths, each once, in
  // the order the file managers tell them; empty when none is open or none can be read. May
  // wait on the bus. Any thread.
  virtual std::vector<std::string> foldersInFileManagers() = 0;
  // Whether the desktop session starts the program when the user logs in; false when that
  // cannot be read. Main thread.
  virtual bool startsAtLogin() = 0;
  // Makes the session start the program at login, or no longer, at once; throws
  // std::system_error when that cannot be changed, and it then stays as it was. Main thread.
  virtual void setStartsAtLogin(bool start) = 0;
};

// The held keys that change what a drop does, one bit each.
namespace Modifier {
inline constexpr std::uint64_t copy = 1; // the key that makes a drop copy
inline constexpr std::uint64_t move = 2; // the key that makes a drop move
} // namespace Modifier

} // namespace tallowmere
