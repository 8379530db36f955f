#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// The user's own folders that the setup asks access to.
enum class UserFolder { desktop, documents, downloads };

// What the program asks of the desktop session and the operating system besides files,
// windows and the pointer. Methods that say so may be called from any thread; the others
// only from the main thread.
class Services {
public:
  Services() = default;
  Services(const Services&) = delete;
  Services& operator=(const Services&) = delete;
  virtual ~Services() = default;

  // The path of the user's folder of this kind, which need not exist; none when the user
  // has none. Any thread.
  virtual std::optional<std::string> userFolder(UserFolder folder) = 0;
  // True when the folder can be opened and its first entry read (an empty folder can);
  // false on any failure. May block while the system asks the user. Any thread.
  virtual bool readable(const std::string& folder) = 0;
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
};

} // namespace tallowmere
