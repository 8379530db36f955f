#include "platform/linux/settings_pages.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace tallowmere {
namespace {

struct DesktopPage {
  std::string_view desktop; // as XDG_CURRENT_DESKTOP names it
  std::vector<Command> commands;
};

// Each command is the one that the desktop's own menu entry for the page runs.
const std::vector<DesktopPage>& desktopPages() {
  static const std::vector<DesktopPage> pages{
      // The Universal Access panel (gnome-universal-access-panel.desktop).
      {"GNOME", {{"gnome-control-center", {"universal-access"}}}},
      // Assistive Technologies, whose "Enable assistive technologies" is the switch
      // (mate-at-properties.desktop).
      {"MATE", {{"mate-at-properties", {}}}},
      // The Accessibility module of System Settings (kcm_access), by the name that each
      // Plasma generation installs.
      {"KDE", {{"systemsettings", {"kcm_access"}}, {"systemsettings5", {"kcm_access"}}}},
      // Accessibility Settings (xfce4-accessibility-settings.desktop).
      {"XFCE", {{"xfce4-accessibility-settings", {}}}},
      // The Accessibility module (cinnamon-settings-accessibility.desktop); Cinnamon names
      // itself with the prefix of an unregistered desktop.
      {"X-Cinnamon", {{"cinnamon-settings", {"accessibility"}}}},
      {"Cinnamon", {{"cinnamon-settings", {"accessibility"}}}},
      // LXQt's configuration center has no accessibility page.
      {"LXQt", {}},
  };
  return pages;
}

bool sameName(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) ==
           std::tolower(static_cast<unsigned char>(y));
  });
}

} // namespace

std::vector<Command> accessibilitySettingsCommands(std::string_view currentDesktops) {
  while (!currentDesktops.empty()) {
    const auto colon = currentDesktops.find(':');
    const auto name = currentDesktops.substr(0, colon);
    currentDesktops =
        colon == std::string_view::npos ? std::string_view{} : currentDesktops.substr(colon + 1);
    for (const auto& page : desktopPages()) {
      if (sameName(page.desktop, name)) return page.commands;
    }
  }
  return {};
}

std::optional<std::string> findOnPath(std::string_view program, std::string_view searchPath) {
  if (program.empty() || program.find('/') != std::string_view::npos) return std::nullopt;
  while (true) {
    const auto colon = searchPath.find(':');
    const auto folder = searchPath.substr(0, colon);
    if (folder.starts_with('/')) {
      std::string path(folder);
      if (!path.ends_with('/')) path += '/';
      path += program;
      struct stat status {};
      if (::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
          ::access(path.c_str(), X_OK) == 0)
        return path;
    }
    if (colon == std::string_view::npos) return std::nullopt;
    searchPath = searchPath.substr(colon + 1);
  }
}

std::optional<Command> firstOnPath(const std::vector<Command>& commands,
                                   std::string_view searchPath) {
  for (const auto& command : commands) {
    if (auto path = findOnPath(command.program, searchPath))
      return Command{std::move(*path), command.arguments};
  }
  return std::nullopt;
}

} // namespace tallowmere
