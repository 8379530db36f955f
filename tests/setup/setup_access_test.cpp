#include "setup/access.h"

#include "platform/linux/linux_services.h"
#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_services.h"
#include "setup/messages.h"
#include "setup/setup_flow.h"
#include "tests/support/linux_session.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

// What the flow's own check slot answers for the folder, the loop driven until it does.
std::optional<FolderAccess> defaultCheck(Services& services, UserFolder folder) {
  SimLoop loop;
  const auto flow = SetupFlow::create(loop, services);
  std::optional<FolderAccess> answer;
  flow->check(folder, [&](FolderAccess access) { answer = access; });
  loop.drain();
  return answer;
}

// What the flow's own reset slot answers, the loop driven until it does.
std::optional<bool> defaultReset(Services& services) {
  SimLoop loop;
  const auto flow = SetupFlow::create(loop, services);
  std::optional<bool> answer;
  flow->resetAccessibility([&](bool done) { answer = done; });
  loop.drain();
  return answer;
}

TEST(SetupAccess, TheFolderTestReadsOnItsQueueAndAnswersOnTheMainQueue) {
  SimLoop loop;
  SimServices services;
  services.setUserFolder(UserFolder::documents, "/home/ann/Documents");
  services.setReadable("/home/ann/Documents", true);
  const auto flow = SetupFlow::create(loop, services);
  std::vector<FolderAccess> answers;
  flow->check(UserFolder::documents, [&](FolderAccess access) { answers.push_back(access); });
  flow->check(UserFolder::documents, [&](FolderAccess access) { answers.push_back(access); });
  EXPECT_EQ(loop.pending(folderAccessQueue), 2u);
  EXPECT_TRUE(services.reads().empty()) << "nothing is read on the main thread";

  loop.hold(folderAccessQueue);
  loop.advance(0);
  EXPECT_TRUE(answers.empty());
  loop.release(folderAccessQueue);
  EXPECT_EQ(loop.drain(), 2u);
  EXPECT_EQ(answers, (std::vector<FolderAccess>(2, FolderAccess::granted)));
  EXPECT_EQ(services.reads(), (std::vector<std::string>(2, "/home/ann/Documents")));
}

TEST(SetupAccess, TheFolderTestAnswersFromTheFolder) {
  struct Case {
    const char* name;
    std::optional<std::string> folder;
    bool readable;
    FolderAccess expected;
    bool readOnly = false;
    bool absent = false;
  };
  const Case cases[] = {
      {"readable", "/home/ann/Desktop", true, FolderAccess::granted},
      {"not readable", "/home/ann/Desktop", false, FolderAccess::refused},
      {"no such folder for the user", std::nullopt, true, FolderAccess::refused},
      {"readable, not writable", "/home/ann/Desktop", true, FolderAccess::refused, true},
      {"nothing there", "/home/ann/Desktop", false, FolderAccess::absent, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimServices services;
    services.setUserFolder(UserFolder::desktop, c.folder);
    services.setReadable("/home/ann/Desktop", c.readable);
    services.setReadOnlyFolder("/home/ann/Desktop", c.readOnly);
    services.setAbsent("/home/ann/Desktop", c.absent);
    EXPECT_EQ(defaultCheck(services, UserFolder::desktop), c.expected) << c.name;
    EXPECT_EQ(services.reads().size(), c.folder ? 1u : 0u) << c.name;
  }
}

TEST(SetupAccess, TheResetRunsOffTheMainThread) {
  for (const bool succeeds : {true, false}) {
    SCOPED_TRACE(succeeds ? "removed" : "not removed");
    SimLoop loop;
    SimServices services;
    services.setResetSucceeds(succeeds);
    const auto flow = SetupFlow::create(loop, services);
    std::optional<bool> answer;
    flow->resetAccessibility([&](bool done) { answer = done; });
    EXPECT_EQ(loop.pending(SimLoop::globalLabel), 1u);
    EXPECT_EQ(services.resets(), 0u);
    loop.drain();
    EXPECT_EQ(answer, succeeds);
    EXPECT_EQ(services.resets(), 1u);
  }
}

TEST(SetupAccess, SettingsOpenThroughTheDesktop) {
  SimLoop loop;
  SimServices services;
  services.setOpens(false); // no handler: nothing to tell the user
  const auto flow = SetupFlow::create(loop, services);
  flow->settings();
  flow->granted = [] { return true; };
  flow->begin(false);
  flow->settings();
  EXPECT_EQ(services.settingsOpened(),
            (std::vector<SettingsPage>{SettingsPage::accessibility, SettingsPage::folderAccess}));
  EXPECT_TRUE(services.opened().empty()) << "no address of another desktop";
}

TEST(SetupAccess, APageTheDesktopLacksIsNotOpened) {
  SimLoop loop;
  SimServices services;
  services.setSettings(SettingsPage::accessibility, false);
  services.setSettings(SettingsPage::folderAccess, false);
  const auto flow = SetupFlow::create(loop, services);
  flow->settings();
  flow->granted = [] { return true; };
  flow->begin(false);
  flow->settings();
  EXPECT_TRUE(services.settingsOpened().empty());
  EXPECT_FALSE(flow->hasSettings(SettingsPage::accessibility));
}

TEST(SetupAccess, FileManagersAreLookedAtOffTheMainThread) {
  SimLoop loop;
  SimServices services;
  const UnreadableFileManager caja{"Caja", true, ""};
  services.setUnreadableFileManagers({caja});
  const auto flow = SetupFlow::create(loop, services);
  std::optional<std::vector<UnreadableFileManager>> found;
  flow->findUnreadableFileManagers(
      [&](std::vector<UnreadableFileManager> managers) { found = std::move(managers); });
  EXPECT_EQ(loop.pending(SimLoop::globalLabel), 1u);
  EXPECT_EQ(services.fileManagerLooks(), 0u);
  loop.drain();
  EXPECT_EQ(found, std::vector<UnreadableFileManager>{caja});

  std::optional<bool> started;
  flow->restartFileManagerNamed("Caja", [&](bool done) { started = done; });
  EXPECT_TRUE(services.restarted().empty());
  loop.drain();
  EXPECT_EQ(started, true);
  EXPECT_EQ(services.restarted(), std::vector<std::string>{"Caja"});
}

TEST(SetupAccess, AFlowOnItsOwnDefaults) {
  SimLoop loop;
  SimServices services;
  services.setUserFolder(UserFolder::desktop, "/home/ann/Desktop");
  services.setUserFolder(UserFolder::documents, "/home/ann/Documents");
  services.setReadable("/home/ann/Desktop", true);
  const auto flow = SetupFlow::create(loop, services);
  bool trusted = true;
  flow->granted = [&] { return trusted; };

  flow->begin(false);
  loop.advance(1.4);
  loop.drain();
  EXPECT_EQ(flow->step(), SetupStep::documents);
  loop.advance(1.4);
  loop.drain();
  EXPECT_EQ(flow->step(), SetupStep::documents);
  EXPECT_EQ(flow->phase(), SetupFlow::Phase::denied);

  trusted = false;
  flow->trustChanged(false);
  flow->resetConfirmed();
  loop.drain();
  EXPECT_FALSE(flow->resetting());
  EXPECT_EQ(flow->recoveryMessage(), message::resetFailed) << "not removed, no success";
}

TEST(SetupAccess, TheFolderTestOnRealFolders) {
  LinuxSession session;
  makeFolders(session.tmp / "Empty");
  makeFolders(session.tmp / "Full/inside");
  writeFile(session.tmp / "File");
  makeLink(session.tmp / "Full", session.tmp / "Link");
  makeLink(session.tmp / "Nowhere", session.tmp / "Dangling");
  struct Case {
    const char* folder;
    FolderAccess expected;
  };
  for (const auto& c :
       {Case{"Empty", FolderAccess::granted}, Case{"Full", FolderAccess::granted},
        Case{"Link", FolderAccess::granted}, Case{"Missing", FolderAccess::absent},
        Case{"Dangling", FolderAccess::absent}, Case{"File", FolderAccess::refused}}) {
    SCOPED_TRACE(c.folder);
    session.dirs("XDG_DOWNLOAD_DIR=\"$HOME/" + std::string(c.folder) + "\"\n");
    auto services = session.services();
    EXPECT_EQ(defaultCheck(services, UserFolder::downloads), c.expected) << c.folder;
  }
}

// Runs the call in a child process without the right to read every folder that root has:
// as the user nobody when the tests run as root. Its answer; none when it could not run.
std::optional<bool> unprivileged(const std::function<bool()>& call) {
  const pid_t child = ::fork();
  if (child < 0) return std::nullopt;
  if (child == 0) {
    if (::getuid() == 0 &&
        (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0))
      ::_exit(2);
    ::_exit(call() ? 1 : 0);
  }
  int status = 0;
  if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) > 1)
    return std::nullopt;
  return WEXITSTATUS(status) == 1;
}

TEST(SetupAccess, AFolderThatCannotBeListedIsNotGranted) {
  LinuxSession session;
  makeFolders(session.tmp / "Open");
  makeFolders(session.tmp / "Closed/inside");
  // Both writable for whoever the check runs as: only the listing differs.
  std::filesystem::permissions(session.tmp / "Open", std::filesystem::perms(0777));
  std::filesystem::permissions(session.tmp / "Closed", std::filesystem::perms(0311));
  for (const auto& [folder, expected] : {std::pair{"Open", true}, std::pair{"Closed", false}}) {
    SCOPED_TRACE(folder);
    session.dirs("XDG_DESKTOP_DIR=\"$HOME/" + std::string(folder) + "\"\n");
    const auto answer = unprivileged([&] {
      auto services = session.services();
      return defaultCheck(services, UserFolder::desktop) == FolderAccess::granted;
    });
    if (!answer) GTEST_SKIP() << "cannot run a test process without root's rights";
    EXPECT_EQ(*answer, expected) << folder;
  }
}

TEST(SetupAccess, AFolderThatCannotBeWrittenIsNotGranted) {
  LinuxSession session;
  makeFolders(session.tmp / "Open");
  makeFolders(session.tmp / "ReadOnly/inside");
  // Writable for whoever the check runs as, root's test process or the user nobody.
  std::filesystem::permissions(session.tmp / "Open", std::filesystem::perms(0777));
  std::filesystem::permissions(session.tmp / "ReadOnly", std::filesystem::perms(0555));
  for (const auto& [folder, expected] : {std::pair{"Open", true}, std::pair{"ReadOnly", false}}) {
    SCOPED_TRACE(folder);
    session.dirs("XDG_DOCUMENTS_DIR=\"$HOME/" + std::string(folder) + "\"\n");
    const auto answer = unprivileged([&] {
      auto services = session.services();
      return defaultCheck(services, UserFolder::documents) == FolderAccess::granted;
    });
    if (!answer) GTEST_SKIP() << "cannot run a test process without root's rights";
    EXPECT_EQ(*answer, expected) << folder;
  }
}

// This desktop's switch is one for every application: nothing of the program's own to reset.
TEST(SetupAccess, TheResetOnThisDesktop) {
  LinuxServices services;
  EXPECT_FALSE(services.accessibilityResettable());
  EXPECT_EQ(defaultReset(services), false);
  EXPECT_FALSE(services.hasSettings(SettingsPage::folderAccess));
  EXPECT_FALSE(services.openSettings(SettingsPage::folderAccess));
}

TEST(SetupAccess, AnAddressWithoutAHandlerIsNotOpened) {
  LinuxServices services;
  EXPECT_FALSE(services.open("x-tallowmere-nowhere:accessibility"));
}

} // namespace
} // namespace tallowmere::testing
