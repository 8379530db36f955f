// Which settings page shows this desktop's accessibility switch, and whether its program is
// there to open it.
#include "platform/linux/linux_services.h"
#include "platform/linux/settings_pages.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

// An executable program of this name in the folder.
void program(const std::string& folder, const std::string& name) {
  makeFolders(folder);
  writeFile(folder + "/" + name, "#!/bin/sh\nexit 0\n");
  std::filesystem::permissions(folder + "/" + name, std::filesystem::perms(0755));
}

TEST(SettingsPages, EachDesktopsAccessibilityPage) {
  const struct {
    const char* desktops; // XDG_CURRENT_DESKTOP
    std::vector<Command> expected;
  } cases[] = {
      {"GNOME", {{"gnome-control-center", {"universal-access"}}}},
      {"ubuntu:GNOME", {{"gnome-control-center", {"universal-access"}}}},
      {"GNOME-Flashback:GNOME", {{"gnome-control-center", {"universal-access"}}}},
      {"MATE", {{"mate-at-properties", {}}}},
      {"KDE", {{"systemsettings", {"kcm_access"}}, {"systemsettings5", {"kcm_access"}}}},
      {"XFCE", {{"xfce4-accessibility-settings", {}}}},
      {"X-Cinnamon", {{"cinnamon-settings", {"accessibility"}}}},
      {"LXQt", {}},
      {"mate", {{"mate-at-properties", {}}}},
      {"Openbox:MATE", {{"mate-at-properties", {}}}},
      {"LXDE", {}},
      {"", {}},
      {"::", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desktops);
    EXPECT_EQ(accessibilitySettingsCommands(c.desktops), c.expected) << c.desktops;
  }
}

TEST(SettingsPages, ProgramsAreFoundOnThePath) {
  TemporaryFolder tmp;
  program(tmp / "first", "tool");
  program(tmp / "second", "tool");
  program(tmp / "second", "other");
  makeFolders(tmp / "second/folder");
  writeFile(tmp / "second/plain", "not a program");
  const std::string path =
      "relative:" + (tmp / "missing") + ":" + (tmp / "first") + ":" + (tmp / "second") + "/";
  EXPECT_EQ(findOnPath("tool", path), tmp / "first/tool") << "the first folder that has it";
  EXPECT_EQ(findOnPath("other", path), tmp / "second/other");
  EXPECT_EQ(findOnPath("folder", path), std::nullopt) << "a folder is no program";
  EXPECT_EQ(findOnPath("plain", path), std::nullopt) << "nor a file that does not run";
  EXPECT_EQ(findOnPath("absent", path), std::nullopt);
  EXPECT_EQ(findOnPath("first/tool", tmp.path()), std::nullopt) << "a name, not a path";
  EXPECT_EQ(findOnPath("", path), std::nullopt);
  EXPECT_EQ(findOnPath("tool", ""), std::nullopt);

  EXPECT_EQ(firstOnPath({{"systemsettings", {"kcm_access"}}, {"other", {"kcm_access"}}}, path),
            (Command{tmp / "second/other", {"kcm_access"}}))
      << "the first command whose program is there";
  EXPECT_EQ(firstOnPath({{"systemsettings", {}}}, path), std::nullopt);
}

TEST(SettingsPages, TheServicesAnswerForTheSessionsDesktopAndPath) {
  TemporaryFolder tmp;
  program(tmp / "bin", "mate-at-properties");
  program(tmp / "bin", "systemsettings5");
  const struct {
    std::optional<std::string> desktop;
    bool onPath;
    bool expected;
  } cases[] = {
      {"MATE", true, true},  {"MATE", false, false}, {"KDE", true, true},
      {"XFCE", true, false}, {"LXQt", true, false},  {std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.desktop.value_or("(unset)") + (c.onPath ? ", on the path" : ", not on it"));
    const ScopedEnvironment desktop("XDG_CURRENT_DESKTOP", c.desktop);
    const ScopedEnvironment path("PATH", c.onPath ? tmp / "bin" : tmp / "nothing");
    LinuxServices services;
    EXPECT_EQ(services.hasSettings(SettingsPage::accessibility), c.expected);
    EXPECT_FALSE(services.hasSettings(SettingsPage::folderAccess))
        << "the folders' own permissions decide, on no page";
    if (!c.expected) {
      EXPECT_FALSE(services.openSettings(SettingsPage::accessibility));
    }
  }
}

} // namespace
} // namespace tallowmere::testing
