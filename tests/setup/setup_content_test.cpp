#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_services.h"
#include "setup/messages.h"
#include "setup/reconnect_content.h"
#include "setup/setup_content.h"
#include "tests/setup/view_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

using Phase = SetupFlow::Phase;
using Step = SetupStep;

// The permission list as one line: each row's position (b, c, a) and its status.
std::string permissions(const std::vector<PermissionRow>& rows) {
  std::string text;
  for (const auto& row : rows) {
    if (!text.empty()) text += ", ";
    text += row.position == PermissionRow::Position::before    ? "b:"
            : row.position == PermissionRow::Position::current ? "c:"
                                                               : "a:";
    text += row.status == PermissionRow::Status::none ? "-" : row.statusText;
  }
  return text;
}

struct Rig {
  Rig() {
    flow->granted = [this] { return trusted; };
    flow->check = [this](UserFolder, std::function<void(FolderAccess)>) { ++checks; };
    flow->resetAccessibility = [this](std::function<void(bool)>) { ++resets; };
    flow->startPractice = [this] { log.push_back("practice"); };
    flow->showPrivacy = [this] { log.push_back("privacy"); };
    flow->setCopy = [this](bool value) { log.push_back(value ? "copy on" : "copy off"); };
    flow->openSettings = [this](SettingsPage) { log.push_back("settings"); };
  }

  // A running flow in this state.
  void at(Step step, Phase phase, bool reconnect = false) {
    flow->begin(reconnect);
    flow->step = step;
    flow->phase = phase;
  }

  SimLoop loop;
  SimServices services;
  std::shared_ptr<SetupFlow> flow = SetupFlow::create(loop, services);
  bool trusted = false;
  int checks = 0;
  int resets = 0;
  std::vector<std::string> log;
};

TEST(SetupContent, FirstNameIsTheFirstWord) {
  EXPECT_EQ(firstName("Ann Lee Smith"), "Ann");
  EXPECT_EQ(firstName("  Ann   Lee "), "Ann");
  EXPECT_EQ(firstName("Ann"), "Ann");
  EXPECT_EQ(firstName("   "), "");
  EXPECT_EQ(firstName(""), "");
}

TEST(SetupContent, WhatEachStepAndPhaseShows) {
  constexpr const char* practiceBody = "Drag Sample.txt or Sample Folder over Clients. Follow "
                                       "Juniper Studio \u2192 2026 \u2192 Invoices and release.";
  constexpr const char* droppedBody = "Your drop landed in its folder. Use the folder icon in the "
                                      "panel to reveal it or undo the last drop.";
  const std::string axRow = "Reset Access\u2026 | ~ | Check Again | *Open Settings";
  struct Case {
    Step step;
    Phase phase;
    std::string name = "";
    bool practice = false;
    bool didDrop = false;
    std::optional<std::string> recovery = std::nullopt;
    std::set<SetupStep> skipped = {};
    bool resetting = false;
    // Expected:
    std::string header = "";
    std::string title = "";
    std::string body = ""; // empty: the step's explanation
    std::string actions = "";
    std::string rows = "";
  };
  const Case cases[] = {
      {.step = Step::accessibility,
       .phase = Phase::upcoming,
       .name = "Ann",
       .header = "Step 1 of 4",
       .title = "Hi, Ann.",
       .actions = "~ | *Allow Accessibility",
       .rows = "c:Up next, a:-, a:-, a:-"},
      {.step = Step::accessibility,
       .phase = Phase::upcoming,
       .header = "Step 1 of 4",
       .title = "Welcome to Tallowmere.",
       .actions = "~ | *Allow Accessibility",
       .rows = "c:Up next, a:-, a:-, a:-"},
      {.step = Step::accessibility,
       .phase = Phase::waiting,
       .recovery = message::stillDenied,
       .header = "Step 1 of 4",
       .title = "Welcome to Tallowmere.",
       .body = message::stillDenied,
       .actions = axRow,
       .rows = "c:Waiting for the desktop, a:-, a:-, a:-"},
      {.step = Step::accessibility,
       .phase = Phase::waiting,
       .recovery = message::resetting,
       .resetting = true,
       .header = "Step 1 of 4",
       .title = "Welcome to Tallowmere.",
       .body = message::resetting,
       .actions = "Reset Access\u2026 (off) | ~ | Check Again (off) | *Open Settings (off)",
       .rows = "c:Waiting for the desktop, a:-, a:-, a:-"},
      {.step = Step::desktop,
       .phase = Phase::upcoming,
       .name = "Ann",
       .header = "Step 2 of 4",
       .title = "Start with your desktop.",
       .actions = "Skip this folder | ~ | *Allow access",
       .rows = "b:Allowed, c:Up next, a:-, a:-"},
      {.step = Step::documents,
       .phase = Phase::waiting,
       .skipped = {Step::desktop},
       .header = "Step 3 of 4",
       .title = "Next, your documents.",
       .actions = "Skip this folder (off) | ~ | *Allow access (off)",
       .rows = "b:Allowed, b:Skipped, c:Waiting for the desktop, a:-"},
      {.step = Step::downloads,
       .phase = Phase::denied,
       .recovery = "left from an earlier step",
       .header = "Step 4 of 4",
       .title = "One last folder.",
       .actions = "Skip this folder | ~ | Open Settings | *Check again",
       .rows = "b:Allowed, b:Allowed, b:Allowed, c:Needs access"},
      {.step = Step::ready,
       .phase = Phase::upcoming,
       .header = "Setup complete",
       .title = "You're ready to file.",
       .actions = "Try a drop | ~ | *Finish setup"},
      {.step = Step::ready,
       .phase = Phase::upcoming,
       .practice = true,
       .header = "Setup complete",
       .title = "Try a drop in the file manager.",
       .body = practiceBody,
       .actions = "Open another test | ~ | *Finish setup"},
      {.step = Step::ready,
       .phase = Phase::upcoming,
       .practice = false,
       .didDrop = true,
       .header = "Setup complete",
       .title = "Nicely filed.",
       .body = droppedBody,
       .actions = "Try a drop | ~ | *Finish setup"},
      {.step = Step::ready,
       .phase = Phase::upcoming,
       .practice = true,
       .didDrop = true,
       .header = "Setup complete",
       .title = "Nicely filed.",
       .body = droppedBody,
       .actions = "Open another test | ~ | *Finish setup"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.step.title()) + " / " + c.title);
    Rig rig;
    rig.at(c.step, c.phase);
    rig.flow->practice = c.practice;
    rig.flow->didDrop = c.didDrop;
    rig.flow->recoveryMessage = c.recovery;
    rig.flow->skipped = c.skipped;
    rig.flow->resetting = c.resetting;
    const auto screen = SetupContent::create(rig.loop, rig.flow, c.name, false)->setupScreen();
    const std::string where = std::string(c.step.title()) + " / " + c.title;
    EXPECT_EQ(screen.header, c.header) << where;
    EXPECT_EQ(screen.title, c.title) << where;
    EXPECT_EQ(screen.body, c.body.empty() ? std::string(c.step.explanation()) : c.body) << where;
    EXPECT_EQ(controls(screen.actions), c.actions) << where;
    EXPECT_EQ(permissions(screen.permissions), c.rows) << where;
    EXPECT_EQ(screen.ready, c.step == Step::ready) << where;
    EXPECT_EQ(screen.privacy.has_value(), c.step != Step::ready) << where;
    EXPECT_EQ(screen.product, "Tallowmere") << where;
    EXPECT_EQ(screen.privacyNote,
              c.step == Step::ready ? ""
                                    : "Tallowmere never uploads your files or records keystrokes.")
        << where;
    EXPECT_EQ(screen.alwaysCopyLabel, c.step == Step::ready ? "Always Copy" : "") << where;
    EXPECT_FALSE(screen.confirmation) << where;
  }
}

TEST(SetupContent, TheReadyCardNamesSkippedFoldersInStepOrder) {
  const struct {
    std::set<SetupStep> skipped;
    std::string note;
  } cases[] = {
      {{}, "Tallowmere lives in the panel. Click its folder icon for Reveal Last Drop and Undo."},
      {{Step::documents},
       "Skipped access to Documents. Revisit Permissions in the panel\u2019s tray at any time."},
      {{Step::downloads, Step::desktop, Step::documents},
       "Skipped access to Desktop, Documents, Downloads. Revisit Permissions in the panel\u2019s "
       "tray at any time."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.note);
    Rig rig;
    rig.at(Step::ready, Phase::upcoming);
    rig.flow->skipped = c.skipped;
    EXPECT_EQ(SetupContent::create(rig.loop, rig.flow, "", false)->setupScreen().readyNote, c.note);
  }
}

// The switch asks the controller, which tells the flow what the session will do.
TEST(SetupContent, TheReadyCardAsksForTheStartAtLogin) {
  Rig rig;
  std::vector<bool> asked;
  rig.flow->setLogin = [&asked](bool value) { asked.push_back(value); };
  rig.at(Step::downloads, Phase::upcoming);
  const auto content = SetupContent::create(rig.loop, rig.flow, "", false);
  EXPECT_FALSE(content->setupScreen().setStartAtLogin) << "only on the ready card";

  rig.flow->step = Step::ready;
  auto screen = content->setupScreen();
  EXPECT_EQ(screen.startAtLoginTitle, message::startAtLogin);
  EXPECT_FALSE(screen.startAtLogin);
  ASSERT_TRUE(screen.setStartAtLogin);
  screen.setStartAtLogin(true);
  EXPECT_EQ(asked, std::vector<bool>{true});
  EXPECT_FALSE(content->setupScreen().startAtLogin) << "until the controller says so";
  rig.flow->startAtLogin = true;
  EXPECT_TRUE(content->setupScreen().startAtLogin);
  content->setupScreen().setStartAtLogin(false);
  EXPECT_EQ(asked, (std::vector<bool>{true, false}));
}

TEST(SetupContent, ButtonsReachTheFlowAndItsSlots) {
  Rig rig;
  rig.trusted = true;
  rig.flow->begin(false);
  const auto content = SetupContent::create(rig.loop, rig.flow, "", true);
  EXPECT_TRUE(content->setupScreen().reduceMotion);
  content->setupScreen().privacy->action();
  press(content->setupScreen().actions, "Allow access");
  EXPECT_EQ(rig.checks, 1);
  EXPECT_EQ(rig.flow->phase(), Phase::waiting);
  rig.flow->phase = Phase::denied;
  press(content->setupScreen().actions, "Open Settings");
  press(content->setupScreen().actions, "Skip this folder");
  EXPECT_EQ(rig.flow->step(), Step::documents);
  EXPECT_EQ(rig.flow->skipped(), std::set<SetupStep>{Step::desktop});

  rig.flow->step = Step::ready;
  rig.flow->alwaysCopy = false;
  auto screen = content->setupScreen();
  EXPECT_FALSE(screen.alwaysCopy);
  screen.setAlwaysCopy(true);
  EXPECT_TRUE(rig.flow->alwaysCopy());
  EXPECT_TRUE(content->setupScreen().alwaysCopy);
  press(content->setupScreen().actions, "Try a drop");
  EXPECT_TRUE(rig.flow->practice());
  press(content->setupScreen().actions, "Open another test");
  EXPECT_EQ(rig.log,
            (std::vector<std::string>{"privacy", "settings", "copy on", "practice", "practice"}));
  press(content->setupScreen().actions, "Finish setup");
  EXPECT_FALSE(rig.flow->active);
}

TEST(SetupContent, TheResetQuestionAsksBeforeItResets) {
  for (const bool reconnect : {false, true}) {
    SCOPED_TRACE(reconnect ? "reconnect" : "setup");
    Rig rig;
    rig.at(Step::accessibility, Phase::waiting, reconnect);
    const auto content =
        reconnect ? std::shared_ptr<FlowContent>(ReconnectContent::create(rig.loop, rig.flow))
                  : SetupContent::create(rig.loop, rig.flow, "", false);
    const auto actions = [&] {
      const auto screen = content->screen();
      return reconnect ? std::get<ReconnectScreen>(screen).actions
                       : std::get<SetupScreen>(screen).actions;
    };
    const auto question = [&] {
      const auto screen = content->screen();
      return reconnect ? std::get<ReconnectScreen>(screen).confirmation
                       : std::get<SetupScreen>(screen).confirmation;
    };
    int changes = 0;
    const auto handle = content->observe([&] { ++changes; });

    press(actions(), "Reset Access\u2026");
    const auto asked = question();
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->title, "Reset Tallowmere\u2019s Accessibility access?");
    EXPECT_EQ(asked->message, "This removes only Tallowmere\u2019s Accessibility decision. "
                              "You\u2019ll need to allow it again. Folder permissions stay "
                              "unchanged.");
    EXPECT_EQ(asked->cancel.title, "Cancel");
    EXPECT_EQ(asked->destructive.title, "Reset Access");
    rig.loop.drain();
    EXPECT_EQ(changes, 1) << "the view hears of the question";

    asked->cancel.action();
    EXPECT_FALSE(question());
    EXPECT_EQ(rig.resets, 0);
    EXPECT_FALSE(rig.flow->resetting());
    EXPECT_EQ(rig.flow->recoveryMessage(), std::nullopt);

    press(actions(), "Reset Access\u2026");
    question()->destructive.action();
    EXPECT_FALSE(question());
    EXPECT_EQ(rig.resets, 1);
    EXPECT_TRUE(rig.flow->resetting());
    EXPECT_EQ(controls(actions()),
              "Reset Access\u2026 (off) | ~ | Check Again (off) | *Open Settings (off)");

    // A question left open goes away with its row.
    rig.flow->resetting = false;
    press(actions(), "Reset Access\u2026");
    rig.flow->step = Step::desktop;
    EXPECT_FALSE(question());
    rig.flow->step = Step::accessibility;
    EXPECT_FALSE(question()) << "asked afresh when the row comes back";
  }
}

TEST(SetupContent, ChangesOfTheFlowAreToldOnceAfterTheOperation) {
  Rig rig;
  const auto content = SetupContent::create(rig.loop, rig.flow, "", false);
  std::vector<std::string> seen;
  const auto handle = content->observe([&] { seen.push_back(content->setupScreen().header); });
  rig.trusted = true;
  rig.flow->begin(false); // several properties change
  EXPECT_TRUE(seen.empty());
  rig.loop.drain();
  EXPECT_EQ(seen, std::vector<std::string>{"Step 2 of 4"});
}

TEST(ReconnectContent, WhatEachScreenShows) {
  constexpr const char* axDefault = "Your setup is saved. Turn on the desktop\u2019s "
                                    "accessibility switch. If it\u2019s already on, choose Reset "
                                    "Access and allow this version again.";
  const std::string axRow = "Reset Access\u2026 | ~ | Check Again | *Open Settings";
  const struct {
    Step step;
    Phase phase;
    std::optional<std::string> recovery;
    std::string title;
    std::string body;
    std::string actions;
  } cases[] = {
      {Step::accessibility, Phase::upcoming, std::nullopt, "Reconnect Tallowmere", axDefault,
       axRow},
      {Step::accessibility, Phase::upcoming, message::stillDenied, "Reconnect Tallowmere",
       message::stillDenied, axRow},
      {Step::desktop, Phase::upcoming, std::nullopt, "Checking Desktop\u2026",
       "If the desktop asks, allow access to Desktop. Tallowmere skips folders you\u2019ve already "
       "allowed.",
       "\u2026"},
      {Step::documents, Phase::waiting, std::nullopt, "Checking Documents\u2026",
       "If the desktop asks, allow access to Documents. Tallowmere skips folders you\u2019ve "
       "already "
       "allowed.",
       "\u2026"},
      {Step::downloads, Phase::denied, std::nullopt, "Allow access to Downloads",
       "Make Downloads readable for your user (Properties \u2192 Permissions in the file "
       "manager), then return here. You can also skip this folder.",
       "Skip this folder | ~ | Check Again | *Open Settings"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.title);
    Rig rig;
    rig.at(c.step, c.phase, true);
    rig.flow->recoveryMessage = c.recovery;
    const auto screen = ReconnectContent::create(rig.loop, rig.flow)->reconnectScreen();
    EXPECT_EQ(screen.title, c.title);
    EXPECT_EQ(screen.body, c.body) << c.title;
    EXPECT_EQ(controls(screen.actions), c.actions) << c.title;
  }
}

TEST(ReconnectContent, CheckAgainWithoutTrustSaysStillDenied) {
  Rig rig;
  rig.at(Step::accessibility, Phase::upcoming, true);
  const auto content = ReconnectContent::create(rig.loop, rig.flow);
  press(content->reconnectScreen().actions, "Check Again");
  EXPECT_EQ(content->reconnectScreen().body, message::stillDenied);

  rig.trusted = true;
  rig.flow->trustChanged(true);
  rig.flow->phase = Phase::denied;
  press(content->reconnectScreen().actions, "Skip this folder");
  EXPECT_EQ(rig.flow->step(), Step::documents);
  EXPECT_EQ(content->reconnectScreen().title, "Checking Documents\u2026");
}

// Where allowing Accessibility turns on the desktop's service for everyone, both windows say so.
TEST(SetupContent, TheDesktopWideSwitchIsNamedOnTheAccessibilityStep) {
  for (const bool reconnect : {false, true}) {
    SCOPED_TRACE(reconnect ? "reconnect" : "setup");
    Rig rig;
    rig.flow->trustPromptAsks = [] { return false; };
    rig.at(Step::accessibility, Phase::upcoming, reconnect);
    const std::string body =
        reconnect ? ReconnectContent::create(rig.loop, rig.flow)->reconnectScreen().body
                  : SetupContent::create(rig.loop, rig.flow, "", false)->setupScreen().body;
    EXPECT_EQ(body, reconnect ? message::reconnectDesktopWide : message::desktopWideAccessibility);
    rig.flow->recoveryMessage = message::stillDenied;
    const std::string recovered =
        reconnect ? ReconnectContent::create(rig.loop, rig.flow)->reconnectScreen().body
                  : SetupContent::create(rig.loop, rig.flow, "", false)->setupScreen().body;
    EXPECT_EQ(recovered, message::stillDenied);
  }
}

// A desktop whose accessibility switch is one for every application, with the page of that
// switch or without one, and no folder decisions but the folders' own permissions.
struct Desktop {
  bool resettable;
  bool accessibilityPage;
};

void use(Rig& rig, Desktop desktop) {
  rig.services.setResettable(desktop.resettable);
  rig.services.setSettings(SettingsPage::accessibility, desktop.accessibilityPage);
  rig.services.setSettings(SettingsPage::folderAccess, desktop.resettable);
}

TEST(SetupContent, TheAccessibilityRowOffersWhatTheDesktopHas) {
  const struct {
    Desktop desktop;
    std::string actions;
  } cases[] = {
      {{true, true}, "Reset Access\u2026 | ~ | Check Again | *Open Settings"},
      {{false, true}, "~ | Check Again | *Open Settings"},
      {{false, false}, "~ | *Check Again"},
  };
  for (const auto& c : cases) {
    for (const bool reconnect : {false, true}) {
      SCOPED_TRACE(c.actions + (reconnect ? " (reconnect)" : " (setup)"));
      Rig rig;
      use(rig, c.desktop);
      rig.at(Step::accessibility, reconnect ? Phase::upcoming : Phase::waiting, reconnect);
      const auto content =
          reconnect ? std::shared_ptr<FlowContent>(ReconnectContent::create(rig.loop, rig.flow))
                    : SetupContent::create(rig.loop, rig.flow, "", false);
      const auto screen = content->screen();
      const auto& actions = reconnect ? std::get<ReconnectScreen>(screen).actions
                                      : std::get<SetupScreen>(screen).actions;
      EXPECT_EQ(controls(actions), c.actions);
      if (c.desktop.accessibilityPage) {
        press(actions, "Open Settings");
        EXPECT_EQ(rig.log, std::vector<std::string>{"settings"});
      }
    }
  }
}

TEST(SetupContent, WithoutAResetNoQuestionIsAsked) {
  Rig rig;
  use(rig, {false, true});
  rig.at(Step::accessibility, Phase::waiting);
  const auto content = SetupContent::create(rig.loop, rig.flow, "", false);
  rig.flow->resetConfirmed();
  EXPECT_FALSE(content->setupScreen().confirmation);
  EXPECT_EQ(rig.resets, 0);
  press(content->setupScreen().actions, "Check Again");
  EXPECT_EQ(content->setupScreen().body, message::stillOff);
}

TEST(ReconnectContent, WithoutAResetTheScreenDoesNotMentionIt) {
  Rig rig;
  use(rig, {false, true});
  rig.at(Step::accessibility, Phase::upcoming, true);
  const auto content = ReconnectContent::create(rig.loop, rig.flow);
  EXPECT_EQ(content->reconnectScreen().body, message::reconnectWithoutReset);
  press(content->reconnectScreen().actions, "Check Again");
  EXPECT_EQ(content->reconnectScreen().body, message::stillOff);
}

TEST(SetupContent, FolderStepsWhereTheFoldersOwnPermissionsDecide) {
  const struct {
    Step step;
    Phase phase;
    std::set<SetupStep> absent;
    std::string body;
    std::string actions;
    std::string rows;
  } cases[] = {
      {Step::desktop,
       Phase::upcoming,
       {},
       message::folderExplanation(UserFolder::desktop),
       "Skip this folder | ~ | *Allow access",
       "b:Allowed, c:Up next, a:-, a:-"},
      {Step::documents,
       Phase::waiting,
       {Step::desktop},
       message::folderExplanation(UserFolder::documents),
       "Skip this folder (off) | ~ | *Allow access (off)",
       "b:Allowed, b:No folder, c:Waiting for the desktop, a:-"},
      {Step::downloads,
       Phase::denied,
       {},
       message::folderRefused("Downloads", false),
       "Skip this folder | ~ | *Check again",
       "b:Allowed, b:Allowed, b:Allowed, c:Needs access"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.step.title());
    Rig rig;
    use(rig, {false, false});
    rig.at(c.step, c.phase);
    rig.flow->absent = c.absent;
    const auto screen = SetupContent::create(rig.loop, rig.flow, "", false)->setupScreen();
    EXPECT_EQ(screen.body, c.body);
    EXPECT_EQ(controls(screen.actions), c.actions);
    EXPECT_EQ(permissions(screen.permissions), c.rows);
  }
}

TEST(ReconnectContent, FolderScreensWhereTheFoldersOwnPermissionsDecide) {
  Rig rig;
  use(rig, {false, true});
  rig.at(Step::documents, Phase::waiting, true);
  const auto content = ReconnectContent::create(rig.loop, rig.flow);
  EXPECT_EQ(content->reconnectScreen().title, "Checking Documents\u2026");
  EXPECT_EQ(content->reconnectScreen().body, message::folderChecking("Documents"));
  rig.flow->phase = Phase::denied;
  EXPECT_EQ(content->reconnectScreen().title, "Allow access to Documents");
  EXPECT_EQ(content->reconnectScreen().body, message::folderRefused("Documents", true));
  EXPECT_EQ(controls(content->reconnectScreen().actions), "Skip this folder | ~ | *Check Again");
}

TEST(SetupContent, TheReadyStepSaysWhichFileManagerShowsNothingAndRestartsIt) {
  Rig rig;
  rig.trusted = true;
  rig.flow->begin(false);
  rig.flow->step = Step::ready;
  rig.services.setUnreadableFileManagers({{"Caja", true, ""}});
  rig.flow->becameActive(); // looks at the file managers
  rig.loop.drain();
  const auto content = SetupContent::create(rig.loop, rig.flow, "", false);
  EXPECT_EQ(content->setupScreen().body,
            "Caja started before the accessibility service was on, so Tallowmere can\u2019t see "
            "its folders yet. Restart Caja to finish.");
  EXPECT_EQ(controls(content->setupScreen().actions),
            "Try a drop | ~ | Restart Caja | *Finish setup");

  press(content->setupScreen().actions, "Restart Caja");
  EXPECT_EQ(controls(content->setupScreen().actions),
            "Try a drop | ~ | Restart Caja (off) | *Finish setup")
      << "one restart at a time";
  rig.loop.drain();
  EXPECT_EQ(rig.services.restarted(), std::vector<std::string>{"Caja"});
  rig.loop.advance(SetupFlow::restartSettle / 2);
  rig.loop.drain();
  EXPECT_FALSE(rig.flow->unreadableFileManagers().empty()) << "given time to show its tree";
  rig.loop.advance(SetupFlow::restartSettle / 2);
  rig.loop.drain();
  EXPECT_TRUE(rig.flow->unreadableFileManagers().empty());
  EXPECT_EQ(content->setupScreen().body, std::string(Step(Step::ready).explanation()));
  EXPECT_EQ(controls(content->setupScreen().actions), "Try a drop | ~ | *Finish setup");
}

TEST(SetupContent, AFileManagerWithoutItsSettingShowsTheLineToAdd) {
  Rig rig;
  rig.trusted = true;
  rig.services.setUnreadableFileManagers({{"PCManFM", false, "GTK_MODULES=gail:atk-bridge"}});
  rig.flow->begin(false); // the Desktop step looks at the file managers
  rig.loop.drain();
  rig.flow->step = Step::ready;
  const auto screen = SetupContent::create(rig.loop, rig.flow, "", false)->setupScreen();
  EXPECT_EQ(screen.body, "PCManFM shows its folders to Tallowmere only with this line in "
                         "~/.xsessionrc. Add it, then log out and in again:\n"
                         "export GTK_MODULES=gail:atk-bridge");
  EXPECT_EQ(controls(screen.actions), "Try a drop | ~ | *Finish setup") << "no restart helps";

  rig.services.setUnreadableFileManagers({{"PCManFM", false, ""}});
  rig.flow->becameActive();
  rig.loop.drain();
  EXPECT_EQ(SetupContent::create(rig.loop, rig.flow, "", false)->setupScreen().body,
            "PCManFM started before the accessibility service was on, so Tallowmere can\u2019t "
            "see its folders yet. Quit PCManFM and start it again to finish.");
}

TEST(SetupContent, FileManagersAreLookedAtOnlyOnceTrustIsThere) {
  Rig rig;
  rig.services.setUnreadableFileManagers({{"Caja", true, ""}});
  rig.flow->begin(false);
  rig.loop.drain();
  EXPECT_EQ(rig.services.fileManagerLooks(), 0u) << "the Accessibility step looks at none";
  rig.flow->stop();
  rig.flow->begin(true);
  rig.trusted = true;
  rig.flow->trustChanged(true);
  rig.loop.drain();
  EXPECT_EQ(rig.services.fileManagerLooks(), 0u) << "nor the reconnect window, which closes";
  rig.flow->stop();
  rig.flow->begin(false);
  rig.loop.drain();
  EXPECT_EQ(rig.services.fileManagerLooks(), 1u);
  EXPECT_FALSE(rig.flow->unreadableFileManagers().empty());
  rig.flow->stop();
  rig.services.setUnreadableFileManagers({});
  rig.flow->begin(false);
  EXPECT_TRUE(rig.flow->unreadableFileManagers().empty()) << "a new run forgets the last look";
}

} // namespace
} // namespace tallowmere::testing
