#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

// A program and its arguments.
struct Command {
  std::string program; // its name, or once found on PATH its absolute path
  std::vector<std::string> arguments;
  bool operator==(const Command&) const = default;
};

// The commands that open the page with the accessibility switch of the first desktop named in
// `currentDesktops` (XDG_CURRENT_DESKTOP, a colon-separated list) that the table knows, in
// their order of preference; empty for a desktop without such a page, or one it does not know.
std::vector<Command> accessibilitySettingsCommands(std::string_view currentDesktops);

// The absolute path of the executable regular file of this name in the first folder of
// `searchPath` (PATH's form) that holds one; none when no folder does. Relative folders are
// passed over, as a program started from anywhere must not depend on where that was.
std::optional<std::string> findOnPath(std::string_view program, std::string_view searchPath);

// The first of the commands whose program is on the search path, with its absolute path.
std::optional<Command> firstOnPath(const std::vector<Command>& commands,
                                   std::string_view searchPath);

} // namespace tallowmere
