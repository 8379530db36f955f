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

const std::vector<std::string> resetCall{"reset", "Accessibility", "app.tallowmere.mac"};

// What the flow's own check slot answers for the folder, the loop driven until it does.
std::optional<bool> defaultCheck(Services& services, UserFolder folder) {
  SimLoop loop;
  const auto flow = SetupFlow::create(loop, services);
  std::optional<bool> answer;
  flow->check(folder, [&](bool readable) { answer = readable; });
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
  std::vector<bool> answers;
  flow->check(UserFolder::documents, [&](bool readable) { answers.push_back(readable); });
  flow->check(UserFolder::documents, [&](bool readable) { answers.push_back(readable); });
  EXPECT_EQ(loop.pending(folderAccessQueue), 2u);
  EXPECT_TRUE(services.reads().empty()) << "nothing is read on the main thread";

  loop.hold(folderAccessQueue);
  loop.advance(0);
  EXPECT_TRUE(answers.empty());
  loop.release(folderAccessQueue);
  EXPECT_EQ(loop.drain(), 2u);
  EXPECT_EQ(answers, (std::vector<bool>{true, true}));
  EXPECT_EQ(services.reads(), (std::vector<std::string>(2, "/home/ann/Documents")));
}

TEST(SetupAccess, TheFolderTestAnswersFromTheFolder) {
  struct Case {
    const char* name;
    std::optional<std::string> folder;
    bool readable;
    bool expected;
  };
  const Case cases[] = {
      {"readable", "/home/ann/Desktop", true, true},
      {"not readable", "/home/ann/Desktop", false, false},
      {"no such folder for the user", std::nullopt, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SimServices services;
    services.setUserFolder(UserFolder::desktop, c.folder);
    services.setReadable("/home/ann/Desktop", c.readable);
    EXPECT_EQ(defaultCheck(services, UserFolder::desktop), c.expected) << c.name;
    EXPECT_EQ(services.reads().size(), c.folder ? 1u : 0u) << c.name;
  }
}

TEST(SetupAccess, TheResetRunsTheToolOffTheMainThread) {
  struct Case {
    std::optional<int> status;
    bool expected;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{std::nullopt, false}}) {
    SCOPED_TRACE(::testing::Message()
                 << "exit status " << (c.status ? std::to_string(*c.status) : "none"));
    SimLoop loop;
    SimServices services;
    services.setTool(resetTool, c.status);
    const auto flow = SetupFlow::create(loop, services);
    std::optional<bool> answer;
    flow->resetAccessibility([&](bool done) { answer = done; });
    EXPECT_EQ(loop.pending(SimLoop::globalLabel), 1u);
    EXPECT_TRUE(services.runs().empty());
    loop.drain();
    EXPECT_EQ(answer, c.expected) << c.status.value_or(-1);
    EXPECT_EQ(services.runs(), (std::vector<SimServices::Run>{{resetTool, resetCall}}));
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
  EXPECT_EQ(
      services.opened(),
      (std::vector<std::string>{
          "x-apple.systempreferences:com.apple.preference.security?Privacy_Accessibility",
          "x-apple.systempreferences:com.apple.preference.security?Privacy_FilesAndFolders"}));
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
  EXPECT_EQ(flow->recoveryMessage(), message::resetFailed) << "no tool, no success";
}

TEST(SetupAccess, TheFolderTestOnRealFolders) {
  LinuxSession session;
  makeFolders(session.tmp / "Empty");
  makeFolders(session.tmp / "Full/inside");
  writeFile(session.tmp / "File");
  makeLink(session.tmp / "Full", session.tmp / "Link");
  struct Case {
    const char* folder;
    bool expected;
  };
  for (const auto& c : {Case{"Empty", true}, Case{"Full", true}, Case{"Link", true},
                        Case{"Missing", false}, Case{"File", false}}) {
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
  std::filesystem::permissions(session.tmp / "Closed", std::filesystem::perms(0311));
  for (const auto& [folder, expected] : {std::pair{"Open", true}, std::pair{"Closed", false}}) {
    SCOPED_TRACE(folder);
    session.dirs("XDG_DESKTOP_DIR=\"$HOME/" + std::string(folder) + "\"\n");
    const auto answer = unprivileged([&] {
      auto services = session.services();
      return defaultCheck(services, UserFolder::desktop) == true;
    });
    if (!answer) GTEST_SKIP() << "cannot run a test process without root's rights";
    EXPECT_EQ(*answer, expected) << folder;
  }
}

TEST(SetupAccess, TheResetOnThisMachine) {
  if (::access(resetTool, X_OK) == 0) GTEST_SKIP() << "this machine has the reset tool";
  LinuxServices services;
  EXPECT_EQ(defaultReset(services), false);
}

TEST(SetupAccess, AnAddressWithoutAHandlerIsNotOpened) {
  LinuxServices services;
  EXPECT_FALSE(services.open(accessibilitySettings));
}

} // namespace
} // namespace tallowmere::testing
