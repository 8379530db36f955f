// The session's autostart entry as the Linux services write, read and remove it, in a
// configuration folder of the test's own.
#include "platform/linux/autostart_entry.h"
#include "platform/linux/linux_services.h"
#include "tests/support/linux_session.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace tallowmere::testing {
namespace {

std::string entryRunning(const std::string& exec) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tallowmere\n"
         "Exec=" +
         exec +
         "\n"
         "Icon=tallowmere\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

TEST(Autostart, OnWritesTheEntryForTheRunningProgramAndOffRemovesIt) {
  TemporaryFolder tmp;
  const ScopedEnvironment config("XDG_CONFIG_HOME", tmp / "config");
  // Whatever this machine's own autostart folders hold stays out of it.
  const ScopedEnvironment system("XDG_CONFIG_DIRS", tmp / "system");
  const std::string folder = tmp / "config/autostart";
  const std::string entry = folder + "/tallowmere.desktop";
  LinuxServices services;
  EXPECT_FALSE(services.startsAtLogin()) << "off by default";

  services.setStartsAtLogin(true);
  const std::string program = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(readFile(entry), entryRunning(program));
  EXPECT_EQ(entryNames(folder), std::vector<std::string>{"tallowmere.desktop"})
      << "nothing of the write left beside it";
  EXPECT_TRUE(services.startsAtLogin());
  EXPECT_TRUE(LinuxServices().startsAtLogin()) << "read back at the next launch";
  services.setStartsAtLogin(true);
  EXPECT_EQ(readFile(entry), entryRunning(program)) << "written again whole";

  services.setStartsAtLogin(false);
  EXPECT_FALSE(std::filesystem::exists(entry));
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_FALSE(services.startsAtLogin());
  EXPECT_FALSE(LinuxServices().startsAtLogin());
  EXPECT_NO_THROW(services.setStartsAtLogin(false)) << "already off";
}

TEST(Autostart, WithoutXdgConfigHomeTheEntryIsInTheHomesConfigFolder) {
  LinuxSession session;
  session.variables.erase("XDG_CONFIG_HOME");
  session.variables["XDG_CONFIG_DIRS"] = session.tmp / "system";
  session.services().setStartsAtLogin(true);
  EXPECT_EQ(readFile(session.tmp / ".config/autostart/tallowmere.desktop"),
            entryRunning("/nowhere/tallowmere"));
  EXPECT_TRUE(session.services().startsAtLogin());
}

TEST(Autostart, TheProgramsPathIsQuotedAsTheExecKeyAsksForIt) {
  const struct {
    const char* path;
    const char* exec;
  } cases[] = {
      {"/usr/bin/tallowmere", "/usr/bin/tallowmere"},
      {"/opt/My Apps/tallowmere", "\"/opt/My Apps/tallowmere\""},
      {"/opt/100%/tallowmere", "/opt/100%%/tallowmere"},
      {"/opt/$HOME/it's \"it\"", "\"/opt/\\\\$HOME/it's \\\\\"it\\\\\"\""},
      {"/opt/back\\slash", "\"/opt/back\\\\\\\\slash\""},
      {"/opt/`x`;(y)", "\"/opt/\\\\`x\\\\`;(y)\""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(autostartEntry(c.path), entryRunning(c.exec)) << c.path;
  EXPECT_THROW(autostartEntry("/opt/new\nline"), std::system_error);
  EXPECT_THROW(autostartEntry(std::string("/opt/\x01")), std::system_error);
}

TEST(Autostart, AHiddenOrSwitchedOffEntryDoesNotStart) {
  const struct {
    const char* text;
    bool enabled;
  } cases[] = {
      {"[Desktop Entry]\nExec=x\n", true},
      {"[Desktop Entry]\nHidden=false\nX-GNOME-Autostart-enabled=true\n", true},
      {"[Desktop Entry]\nHidden=true\n", false},
      {"[Desktop Entry]\n  Hidden = true \r\n", false},
      {"[Desktop Entry]\nX-GNOME-Autostart-enabled=false\n", false},
      {"[Desktop Entry]\nExec=x\n[Desktop Action quit]\nHidden=true\n", true},
      {"# Hidden=true\n[Desktop Entry]\n", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(autostartEnabled(c.text), c.enabled) << c.text;
}

// An entry that the system installed for every user starts the program too; turning it off
// hides it for this user alone, and the first folder of $XDG_CONFIG_DIRS that has one decides.
TEST(Autostart, ASystemEntryCountsAndOffHidesIt) {
  LinuxSession session;
  session.variables["XDG_CONFIG_DIRS"] = session.tmp / "high/" + ":relative:" + session.tmp / "low";
  const std::string user = session.tmp / "config/autostart/tallowmere.desktop";
  makeFolders(session.tmp / "low/autostart");
  writeFile(session.tmp / "low/autostart/tallowmere.desktop", entryRunning("/usr/bin/tallowmere"));
  EXPECT_TRUE(session.services().startsAtLogin());

  session.services().setStartsAtLogin(false);
  EXPECT_EQ(readFile(user), entryRunning("/nowhere/tallowmere") + "Hidden=true\n");
  EXPECT_FALSE(session.services().startsAtLogin());
  session.services().setStartsAtLogin(true);
  EXPECT_EQ(readFile(user), entryRunning("/nowhere/tallowmere"));
  EXPECT_TRUE(session.services().startsAtLogin());

  std::filesystem::remove(user);
  makeFolders(session.tmp / "high/autostart");
  writeFile(session.tmp / "high/autostart/tallowmere.desktop", "[Desktop Entry]\nHidden=true\n");
  EXPECT_FALSE(session.services().startsAtLogin());
  session.services().setStartsAtLogin(false);
  EXPECT_FALSE(std::filesystem::exists(user)) << "nothing to hide";
}

TEST(Autostart, AnEntryThatCannotBeWrittenOrRemovedThrowsAndStaysAsItWas) {
  LinuxSession session;
  session.variables["XDG_CONFIG_DIRS"] = session.tmp / "system";
  writeFile(session.tmp / "config/autostart", "a file where the folder belongs");
  EXPECT_THROW(session.services().setStartsAtLogin(true), std::system_error);
  EXPECT_FALSE(session.services().startsAtLogin());
  EXPECT_EQ(readFile(session.tmp / "config/autostart"), "a file where the folder belongs");

  // A folder in the entry's place is not an entry, and cannot be removed as one.
  std::filesystem::remove(session.tmp / "config/autostart");
  makeFolders(session.tmp / "config/autostart/tallowmere.desktop");
  EXPECT_FALSE(session.services().startsAtLogin());
  EXPECT_THROW(session.services().setStartsAtLogin(false), std::system_error);
  EXPECT_TRUE(std::filesystem::is_directory(session.tmp / "config/autostart/tallowmere.desktop"));
}

} // namespace
} // namespace tallowmere::testing
