// The user's running file managers as the proc file system tells them, and which of them show
// no accessible tree.
#include "finder/served.h"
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

// The kinds of the file managers that the program serves, as its composition hands them in.
const std::vector<FileManagerKind>& kinds() {
  static const std::vector<FileManagerKind> made = [] {
    std::vector<FileManagerProcess> served;
    for (const auto& manager : fileManagers)
      if (manager.served)
        served.push_back({std::string(manager.name), std::string(manager.process)});
    return fileManagerKinds(served);
  }();
  return made;
}

const FileManagerKind* kind(std::string_view command) {
  for (const auto& each : kinds())
    if (each.command == command) return &each;
  return nullptr;
}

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
  add(proc, {"5410", "dolphin", user, std::nullopt});
  add(proc, {"5420", "nemo", user, environ({})}); // known, but not served
  makeFolders(proc / "self");
  makeFolders(proc / "5500"); // ended while it was read
  writeFile(proc / "uptime", "1.0 1.0\n");

  EXPECT_EQ(names(runningFileManagers(kinds(), proc.path(), user)),
            "4100 Caja, 4200 Files, 4300 PCManFM, 4400 PCManFM lacking, 4500 PCManFM lacking, "
            "4600 PCManFM, 4700 PCManFM, 5400 Thunar, 5410 Dolphin");
  EXPECT_TRUE(runningFileManagers(kinds(), proc / "missing", user).empty());
  EXPECT_TRUE(runningFileManagers({}, proc.path(), user).empty()) << "no kinds, none known";
}

TEST(FileManagerProcesses, ThoseWithoutATreeAndWhatBringsIt) {
  const auto caja = kind("caja");
  const auto nautilus = kind("nautilus");
  const auto pcmanfm = kind("pcmanfm");
  const auto thunar = kind("thunar");
  const auto dolphin = kind("dolphin");
  const std::vector<RunningFileManager> running{{10, caja, false},   {20, nautilus, false},
                                                {30, pcmanfm, true}, {31, pcmanfm, false},
                                                {40, thunar, false}, {50, dolphin, false}};
  using Set = std::set<std::int32_t>;
  const UnreadableFileManager restartCaja{"Caja", true, ""};
  const UnreadableFileManager restartFiles{"Files", true, ""};
  const UnreadableFileManager pcmanfmSetting{"PCManFM", false, "GTK_MODULES=gail:atk-bridge"};
  const UnreadableFileManager pcmanfmStarted{"PCManFM", false, ""};
  const UnreadableFileManager restartThunar{"Thunar", true, ""};
  const UnreadableFileManager dolphinStarted{"Dolphin", false, ""};
  const auto withoutTree = [&](const std::vector<RunningFileManager>& these,
                               const std::optional<std::set<std::int32_t>>& registered) {
    return tallowmere::withoutTree(kinds(), these, registered);
  };

  EXPECT_EQ(withoutTree(running, Set{10, 20, 30, 31, 40, 50}),
            std::vector<UnreadableFileManager>{});
  EXPECT_EQ(withoutTree(running, Set{20, 30, 31, 40, 50}),
            std::vector<UnreadableFileManager>{restartCaja});
  EXPECT_EQ(withoutTree(running, Set{}),
            (std::vector<UnreadableFileManager>{restartCaja, restartFiles, pcmanfmSetting,
                                                restartThunar, dolphinStarted}));
  EXPECT_EQ(withoutTree(running, Set{10, 20, 30, 40, 50}),
            std::vector<UnreadableFileManager>{pcmanfmStarted})
      << "with its setting, started before the bus";
  EXPECT_EQ(withoutTree(running, std::nullopt), std::vector<UnreadableFileManager>{pcmanfmSetting})
      << "without the bus, only a missing setting is known";
  EXPECT_EQ(withoutTree({}, Set{}), std::vector<UnreadableFileManager>{});
}

TEST(FileManagerProcesses, KnownByTheNamesTheUserKnows) {
  const auto named = [](std::string_view name) { return fileManagerNamed(kinds(), name); };
  EXPECT_EQ(named("Caja")->command, "caja");
  EXPECT_EQ(named("Files")->command, "nautilus");
  EXPECT_EQ(named("PCManFM")->command, "pcmanfm");
  EXPECT_FALSE(named("PCManFM")->quits);
  EXPECT_EQ(named("caja"), nullptr);
  EXPECT_EQ(named("Nemo"), nullptr) << "known, but not served";
}

// Every served file manager of a Linux desktop is looked for by its process, each with what
// quits it and what it needs to show its tree.
TEST(FileManagerProcesses, EachServedFileManagerIsAKind) {
  struct Case {
    std::string_view command, name;
    bool quits;
    std::string_view setting;
  };
  for (const Case& expected :
       {Case{"caja", "Caja", true, ""}, Case{"nautilus", "Files", true, ""},
        Case{"pcmanfm", "PCManFM", false, "GTK_MODULES=gail:atk-bridge"},
        Case{"thunar", "Thunar", true, ""}, Case{"dolphin", "Dolphin", false, ""}}) {
    SCOPED_TRACE(std::string(expected.command));
    const auto* found = kind(expected.command);
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name, expected.name);
    EXPECT_EQ(found->quits, expected.quits);
    EXPECT_EQ(found->setting, expected.setting);
  }
}

} // namespace
} // namespace tallowmere::testing
