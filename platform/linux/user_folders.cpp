#include "platform/linux/user_folders.h"

#include <algorithm>
#include <sstream>
#include <string_view>

namespace tallowmere {
namespace {

// The name that user-dirs.dirs gives the folder, between "XDG_" and "_DIR".
std::string_view xdgName(UserFolder folder) {
  switch (folder) {
  case UserFolder::desktop:
    return "DESKTOP";
  case UserFolder::documents:
    return "DOCUMENTS";
  case UserFolder::downloads:
    return "DOWNLOAD";
  }
  return "";
}

// The value of one shell assignment as xdg-user-dirs-update writes them: a double-quoted or
// bare word in which $HOME and ${HOME} are expanded and a backslash escapes as the shell's
// does. None when the value needs more of the shell than that, or is not absolute.
std::optional<std::string> assignedPath(std::string_view value,
                                        const std::optional<std::string>& home) {
  const bool quoted = value.starts_with('"');
  if (quoted) value.remove_prefix(1);
  std::string path;
  bool closed = !quoted;
  std::size_t i = 0;
  for (; i < value.size(); ++i) {
    const char c = value[i];
    if (quoted && c == '"') {
      closed = true;
      ++i;
      break;
    }
    if (!quoted && (c == ' ' || c == '\t' || c == '#')) break;
    if (c == '\\' && i + 1 < value.size() &&
        (!quoted || std::string_view("$`\"\\").find(value[i + 1]) != std::string_view::npos)) {
      path += value[++i];
    } else if (c == '$') {
      const std::string_view rest = value.substr(i + 1);
      const std::size_t length = rest.starts_with("HOME")     ? 4
                                 : rest.starts_with("{HOME}") ? 6
                                                              : std::string_view::npos;
      if (length == std::string_view::npos || !home) return std::nullopt;
      path += *home;
      i += length;
    } else if (c == '\'' || c == '`') {
      return std::nullopt;
    } else {
      path += c;
    }
  }
  if (!closed) return std::nullopt;
  const std::string_view after = value.substr(i);
  const auto trailing = after.find_first_not_of(" \t");
  if (trailing != std::string_view::npos && after[trailing] != '#') return std::nullopt;
  if (!path.starts_with('/')) return std::nullopt;
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// The folder that the text assigns to XDG_{name}_DIR, the last assignment winning as when
// the shell reads it; none when it does not set it or sets it to nothing usable.
std::optional<std::string> configuredFolder(const std::string& text, std::string_view name,
                                            const std::optional<std::string>& home) {
  std::istringstream in(text);
  const std::string key = "XDG_" + std::string(name) + "_DIR=";
  std::optional<std::string> found;
  for (std::string line; std::getline(in, line);) {
    std::string_view view(line);
    view.remove_prefix(std::min(view.find_first_not_of(" \t"), view.size()));
    if (!view.starts_with(key)) continue;
    found = assignedPath(view.substr(key.size()), home);
  }
  return found;
}

} // namespace

std::optional<std::string> xdgUserFolder(UserFolder folder,
                                         const std::optional<std::string>& userDirs,
                                         const std::optional<std::string>& home) {
  if (userDirs) {
    if (auto path = configuredFolder(*userDirs, xdgName(folder), home)) return path;
  }
  if (!home) return std::nullopt;
  return folder == UserFolder::desktop ? *home + "/Desktop" : *home;
}

} // namespace tallowmere
