#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// The file name of the program's entry in an XDG autostart folder, the same as its desktop
// entry's.
inline constexpr const char* autostartName = "tallowmere.desktop";

// The text of a desktop entry that the session starts at login, running the program at this
// absolute path. Throws std::system_error (EINVAL) for a path that a desktop entry cannot hold:
// one with a control character.
std::string autostartEntry(const std::string& program);

// Whether the session starts the entry with this text: false where it is hidden
// ("Hidden=true") or switched off in the desktop's own startup settings
// ("X-GNOME-Autostart-enabled=false").
bool autostartEnabled(const std::string& text);

// The autostart folders of $XDG_CONFIG_DIRS in its order of precedence, each without its
// trailing slash: the variable's absolute entries, else /etc/xdg alone.
std::vector<std::string> systemAutostartFolders(const std::optional<std::string>& configDirs);

} // namespace tallowmere
