#pragma once

#include "platform/linux/linux_services.h"
#include "tests/support/temporary_folder.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace tallowmere::testing {

// The real services on this machine, with an environment of the test's choosing: a fresh home
// folder that others may read, holding the configuration folder.
struct LinuxSession {
  LinuxSession() {
    std::filesystem::permissions(tmp.path(), std::filesystem::perms(0755));
    makeFolders(tmp / "config");
    variables["HOME"] = tmp.path();
    variables["XDG_CONFIG_HOME"] = tmp / "config";
  }
  // Writes the configuration's user-dirs.dirs.
  void dirs(const std::string& text) { writeFile(tmp / "config/user-dirs.dirs", text); }
  LinuxServices services() {
    return LinuxServices(
        [vars = variables](const std::string& name) -> std::optional<std::string> {
          const auto found = vars.find(name);
          if (found == vars.end()) return std::nullopt;
          return found->second;
        },
        "/nowhere/tallowmere");
  }

  TemporaryFolder tmp;
  std::map<std::string, std::string> variables;
};

} // namespace tallowmere::testing
