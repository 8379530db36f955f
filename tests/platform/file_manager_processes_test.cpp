// The user's running file managers as the proc file system tells them, and which of them show
// no accessible tree.
#include "platform/linux/file_manager_processes.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

constexpr unsigned user = 1000;

// A process in a proc file system of the test's own.
struct FakeProcess {
  std::string pid;
  std::string comm;
  unsigned uid = user;
  std::optional<std::string> environment; // none: unreadable
  unsigned effectiveUid = user;
};

void add(const TemporaryFolder& proc, const FakeProcess& process) {
  const std::string folder = proc / process.pid;
  makeFolders(folder);
  writeFile(folder + "/comm", process.comm + "\n");
  writeFile(folder + "/status", "Name:\t" + process.comm + "\nUmask:\t0022\nState:\tS\nUid:\t" +
                                    std::to_string(process.uid) + "\t" +
                                    std::to_string(process.effectiveUid) + "\t" +
                                    std::to_string(process.uid) + "\t" +
                                    std::to_string(process.uid) + "\nGid:\t1000\n");
  if (process.environment) writeFile(folder + "/environ", *process.environment);
}

std::string environ(const std::vector<std::string>& variables) {
  std::string text;
  for (const auto& variable : variables)
    text += variable + std::string(1, '\0');
  return text;
}

std::string names(const std::vector<RunningFileManager>& running) {
  std::string text;
  for (const auto& manager : running) {
    if (!text.empty()) text += ", ";
    text += std::to_string(manager.pid) + " " + std::string(manager.kind->name) +
            (manager.lacksSetting ? " lacking" : "");
  }
  return text;
}

TEST(FileManagerProcesses, TheUsersFileManagersAreFoundInProc) {
  TemporaryFolder proc;
  add(proc, {"4100", "caja", user, environ({"HOME=/home/ann"})});
  add(proc, {"4200", "nautilus", user, std::nullopt});
  add(proc, {"4300", "pcmanfm", user, environ({"GTK_MODULES=gail:atk-bridge", "LANG=C"})});
  add(proc, {"4400", "pcmanfm", user, environ({"GTK_MODULES=atk-bridge"})});
  add(proc, {"4500", "pcmanfm", user, environ({"LANG=C"})});
  add(proc, {"4600", "pcmanfm", user, std::nullopt}); // its environment cannot be read
  add(proc,
      {"4700", "pcmanfm", user, environ({"GTK_MODULES=canberra-gtk-module:gail:atk-bridge"})});
  add(proc, {"5100", "caja", 1001, environ({})});       // another user's
  add(proc, {"5200", "caja", user, environ({}), 0});    // running as someone else
  add(proc, {"5300", "pcmanfm-qt", user, environ({})}); // not one the program reads
  add(proc, {"5400", "thunar", user, environ({})});
  makeFolders(proc / "self");
  makeFolders(proc / "5500"); // ended while it was read
  writeFile(proc / "uptime", "1.0 1.0\n");

  EXPECT_EQ(names(runningFileManagers(proc.path(), user)),
            "4100 Caja, 4200 Files, 4300 PCManFM, 4400 PCManFM lacking, 4500 PCManFM lacking, "
            "4600 PCManFM, 4700 PCManFM");
  EXPECT_TRUE(runningFileManagers(proc / "missing", user).empty());
}

TEST(FileManagerProcesses, ThoseWithoutATreeAndWhatBringsIt) {
  const auto caja = &fileManagerKinds[0];
  const auto nautilus = &fileManagerKinds[1];
  const auto pcmanfm = &fileManagerKinds[2];
  const std::vector<RunningFileManager> running{
      {10, caja, false}, {20, nautilus, false}, {30, pcmanfm, true}, {31, pcmanfm, false}};
  using Set = std::set<std::int32_t>;
  const UnreadableFileManager restartCaja{"Caja", true, ""};
  const UnreadableFileManager restartFiles{"Files", true, ""};
  const UnreadableFileManager pcmanfmSetting{"PCManFM", false, "GTK_MODULES=gail:atk-bridge"};
  const UnreadableFileManager pcmanfmStarted{"PCManFM", false, ""};

  EXPECT_EQ(withoutTree(running, Set{10, 20, 30, 31}), std::vector<UnreadableFileManager>{});
  EXPECT_EQ(withoutTree(running, Set{20, 30, 31}), std::vector<UnreadableFileManager>{restartCaja});
  EXPECT_EQ(withoutTree(running, Set{}),
            (std::vector<UnreadableFileManager>{restartCaja, restartFiles, pcmanfmSetting}));
  EXPECT_EQ(withoutTree(running, Set{10, 20, 30}),
            std::vector<UnreadableFileManager>{pcmanfmStarted})
      << "with its setting, started before the bus";
  EXPECT_EQ(withoutTree(running, std::nullopt), std::vector<UnreadableFileManager>{pcmanfmSetting})
      << "without the bus, only a missing setting is known";
  EXPECT_EQ(withoutTree({}, Set{}), std::vector<UnreadableFileManager>{});
}

TEST(FileManagerProcesses, KnownByTheNamesTheUserKnows) {
  EXPECT_EQ(fileManagerNamed("Caja")->command, "caja");
  EXPECT_EQ(fileManagerNamed("Files")->command, "nautilus");
  EXPECT_EQ(fileManagerNamed("PCManFM")->command, "pcmanfm");
  EXPECT_FALSE(fileManagerNamed("PCManFM")->quits);
  EXPECT_EQ(fileManagerNamed("caja"), nullptr);
}

} // namespace
} // namespace tallowmere::testing
