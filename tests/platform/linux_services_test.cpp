// The Linux session's services on this machine: the user's folders and the tools they run.
#include "platform/linux/linux_services.h"
#include "tests/support/linux_session.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

TEST(LinuxServices, UserFoldersAsXdgUserDirTellsThem) {
  struct Case {
    const char* name;
    std::optional<std::string> dirs;   // none: no user-dirs.dirs
    std::vector<std::string> expected; // Desktop, Documents, Downloads; "~" for the home folder
  };
  const Case cases[] = {
      {"no file", std::nullopt, {"~/Desktop", "~", "~"}},
      {"as xdg-user-dirs-update writes it",
       "# This file is written by xdg-user-dirs-update\n"
       "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
       "XDG_DOWNLOAD_DIR=\"$HOME/Downloads/\"\n"
       "XDG_DOCUMENTS_DIR=\"/data/Dokumente\"\n",
       {"~/Schreibtisch", "/data/Dokumente", "~/Downloads"}},
      {"the shell's way with quotes, braces and repeats",
       "  XDG_DESKTOP_DIR=\"${HOME}/My \\\"Desk\\\" \\x\"  # mine\n"
       "XDG_DOCUMENTS_DIR=$HOME/Docs\n"
       "XDG_DOCUMENTS_DIR=$HOME/Papers\n"
       "#XDG_DOWNLOAD_DIR=\"/commented\"\n",
       {"~/My \"Desk\" \\x", "~/Papers", "~"}},
      {"values it cannot use fall back",
       "XDG_DESKTOP_DIR=\"Desktop\"\nXDG_DOCUMENTS_DIR=\"\"\nXDG_DOWNLOAD_DIR=\"$USER/x\"\n",
       {"~/Desktop", "~", "~"}},
      {"a later unusable value wins too",
       "XDG_DESKTOP_DIR=\"/data/Desk\"\nXDG_DESKTOP_DIR=\"\"\nXDG_DOCUMENTS_DIR=\"/a\" x\n",
       {"~/Desktop", "~", "~"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LinuxSession session;
    if (c.dirs) session.dirs(*c.dirs);
    auto services = session.services();
    std::vector<std::string> found;
    for (const auto folder : {UserFolder::desktop, UserFolder::documents, UserFolder::downloads}) {
      auto path = services.userFolder(folder).value_or("<none>");
      if (path.starts_with(session.tmp.path())) path = "~" + path.substr(session.tmp.path().size());
      found.push_back(path);
    }
    EXPECT_EQ(found, c.expected) << c.name;
  }
}

TEST(LinuxServices, UserFoldersFindTheirConfigurationAndHome) {
  LinuxSession session;
  makeFolders(session.tmp / "home/.config");
  writeFile(session.tmp / "home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n");
  session.dirs("XDG_DESKTOP_DIR=\"$HOME/Elsewhere\"\n");
  session.variables["HOME"] = session.tmp / "home";

  EXPECT_EQ(session.services().userFolder(UserFolder::desktop), session.tmp / "home/Elsewhere");
  session.variables["XDG_CONFIG_HOME"] = "config"; // not absolute: ignored
  EXPECT_EQ(session.services().userFolder(UserFolder::desktop), session.tmp / "home/Bureau");
  session.variables["XDG_CONFIG_HOME"] = "";
  EXPECT_EQ(session.services().userFolder(UserFolder::desktop), session.tmp / "home/Bureau");

  // Without $HOME, the account's home folder.
  session.variables["XDG_CONFIG_HOME"] = session.tmp / "config";
  session.variables.erase("HOME");
  const passwd* account = ::getpwuid(::getuid());
  ASSERT_NE(account, nullptr);
  EXPECT_EQ(session.services().userFolder(UserFolder::documents),
            std::filesystem::path(account->pw_dir).lexically_normal().string());
}

TEST(LinuxServices, ToolsRunWithTheirArgumentsAndExitStatus) {
  LinuxSession session;
  LinuxServices services;
  const std::string record = session.tmp / "arguments";
  const std::string script = session.tmp / "tool";
  writeFile(script, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + record +
                        "'\nexit 3\n");
  std::filesystem::permissions(script, std::filesystem::perms(0755));
  const std::string killed = session.tmp / "killed";
  writeFile(killed, "#!/bin/sh\nkill -9 $$\n");
  std::filesystem::permissions(killed, std::filesystem::perms(0755));
  writeFile(session.tmp / "plain", "#!/bin/sh\nexit 0\n"); // not executable

  EXPECT_EQ(services.run("/bin/true", {}), 0);
  EXPECT_EQ(services.run("/bin/false", {}), 1);
  EXPECT_EQ(services.run(session.tmp / "missing", {}), std::nullopt);
  EXPECT_EQ(services.run(session.tmp / "plain", {}), std::nullopt);
  EXPECT_EQ(services.run("true", {}), std::nullopt) << "no search of PATH";
  EXPECT_EQ(services.run(killed, {}), std::nullopt) << "killed, not exited";

  const std::vector<std::string> arguments{"reset", "two words", "$HOME", "; touch x", ""};
  EXPECT_EQ(services.run(script, arguments), 3);
  EXPECT_EQ(readFile(record), "reset\ntwo words\n$HOME\n; touch x\n\n") << "no shell between";
}

} // namespace
} // namespace tallowmere::testing
