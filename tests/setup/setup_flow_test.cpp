#include "setup/setup_flow.h"

#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_services.h"
#include "setup/access.h"
#include "setup/messages.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

using Phase = SetupFlow::Phase;
using Presentation = SetupFlow::Presentation;

std::string name(UserFolder folder) {
  switch (folder) {
  case UserFolder::desktop:
    return "Desktop";
  case UserFolder::documents:
    return "Documents";
  case UserFolder::downloads:
    return "Downloads";
  }
  return "?";
}

std::string name(Phase phase) {
  switch (phase) {
  case Phase::upcoming:
    return "upcoming";
  case Phase::waiting:
    return "waiting";
  case Phase::denied:
    return "denied";
  }
  return "?";
}

// Short names for the recovery messages, so that the table stays readable.
std::string name(const std::optional<std::string>& text) {
  if (!text) return "";
  if (*text == message::stillDenied) return " | still denied";
  if (*text == message::resetting) return " | resetting entry";
  if (*text == message::resetFailed) return " | remove and add";
  if (*text == message::resetDone) return " | turn on";
  if (*text == message::stillOff) return " | still off";
  return " | " + *text;
}

// A flow on virtual time whose slots record what reaches the rest of the program; its
// folder tests and resets wait until the script answers them.
struct Rig {
  Rig() {
    flow->granted = [this] { return trusted; };
    flow->promptAX = [this] { log.push_back("prompt"); };
    flow->focus = [this] { log.push_back("focus"); };
    flow->didFinish = [this] { log.push_back("finished"); };
    flow->didRestore = [this] { log.push_back("restored"); };
    flow->openSettings = [this](SettingsPage page) {
      log.push_back(page == SettingsPage::accessibility ? "open Accessibility"
                                                        : "open folder settings");
    };
    flow->check = [this](UserFolder folder, std::function<void(FolderAccess)> completion) {
      log.push_back("check " + name(folder));
      checks.push_back(std::move(completion));
    };
    flow->resetAccessibility = [this](std::function<void(bool)> completion) {
      log.push_back("reset");
      resets.push_back(std::move(completion));
    };
  }

  // One event of a script: see the table below.
  void run(const std::string& event) {
    std::istringstream words(event);
    std::string verb;
    std::string argument;
    words >> verb >> argument;
    if (verb == "begin") {
      flow->begin(argument == "reconnect");
    } else if (verb == "grant" || verb == "revoke") {
      trusted = verb == "grant"; // the system's answer, not yet forwarded
    } else if (verb == "trust" || verb == "untrust") {
      trusted = verb == "trust";
      flow->trustChanged(trusted);
    } else if (verb == "wait") {
      loop.advance(std::stod(argument));
    } else if (verb == "unresettable") {
      services.setResettable(false); // the desktop keeps no decision of the program's own
    } else if (verb == "pageless") {
      services.setSettings(SettingsPage::accessibility, false);
      services.setSettings(SettingsPage::folderAccess, false);
    } else if (verb == "switch") {
      flow->trustPromptAsks = [] { return false; }; // the prompt is the desktop-wide switch
    } else if (verb == "delay") {
      flow->delay = std::stod(argument);
    } else if (verb == "request") {
      flow->request();
    } else if (verb == "skip") {
      flow->advance(true);
    } else if (verb == "yes" || verb == "no" || verb == "gone") {
      answer(checks, verb == "yes"  ? FolderAccess::granted
                     : verb == "no" ? FolderAccess::refused
                                    : FolderAccess::absent);
    } else if (verb == "settings") {
      flow->settings();
    } else if (verb == "active") {
      flow->becameActive();
    } else if (verb == "finish") {
      flow->finish();
    } else if (verb == "stop") {
      flow->stop();
    } else if (verb == "reset") {
      if (argument.empty())
        flow->resetConfirmed();
      else
        answer(resets, argument == "done");
    } else {
      ADD_FAILURE() << "unknown event " << event;
    }
  }

  // The oldest pending answer is given.
  template <typename Value>
  void answer(std::deque<std::function<void(Value)>>& pending, Value value) {
    ASSERT_FALSE(pending.empty()) << "nothing asked";
    const auto completion = std::move(pending.front());
    pending.pop_front();
    completion(value);
  }

  // "{step} {phase}", then the marks that apply, then the recovery message.
  std::string state() const {
    std::string text = std::string(flow->step().title()) + " " + name(flow->phase());
    if (!flow->active) text += " inactive";
    if (flow->reconnecting()) text += " reconnect";
    if (flow->resetting()) text += " resetting";
    if (!flow->skipped().empty()) {
      text += " skipped";
      for (const SetupStep step : flow->skipped())
        text += " " + std::string(step.title());
    }
    if (!flow->absent().empty()) {
      text += " absent";
      for (const SetupStep step : flow->absent())
        text += " " + std::string(step.title());
    }
    return text + name(flow->recoveryMessage());
  }

  SimLoop loop;
  SimServices services;
  std::shared_ptr<SetupFlow> flow = SetupFlow::create(loop, services);
  bool trusted = false;
  std::vector<std::string> log;
  std::deque<std::function<void(FolderAccess)>> checks;
  std::deque<std::function<void(bool)>> resets;
};

struct Transition {
  const char* name;
  std::vector<std::string> script;
  std::string state;
  std::vector<std::string> log;
};

// Events: switch (the prompt turns the desktop's accessibility on for everyone);
// unresettable (the desktop keeps no decision of the program's own); pageless (it has no
// settings pages); begin
// [reconnect]; grant / revoke (trust changes, the flow not told); trust /
// untrust (and the flow is told); wait {seconds}; delay {seconds}; request; skip; yes / no /
// gone (the oldest folder test answers: readable and writable, refused, nothing there); settings;
// active; finish; stop; reset (confirmed); reset done / reset failed (the oldest reset answers).
const std::vector<Transition> transitions = {
    // Starting.
    {"begin without trust", {"begin"}, "Accessibility upcoming", {"focus"}},
    {"begin with trust", {"grant", "begin"}, "Desktop upcoming", {"focus"}},
    {"begin while running only focuses",
     {"begin", "begin reconnect"},
     "Accessibility upcoming",
     {"focus", "focus"}},
    {"begin again starts afresh",
     {"grant", "begin", "skip", "stop", "revoke", "begin reconnect"},
     "Accessibility upcoming reconnect",
     {"focus", "focus", "focus"}},

    // The Accessibility step.
    {"no request before 1.4 s", {"begin", "wait 1.39"}, "Accessibility upcoming", {"focus"}},
    {"the prompt at 1.4 s", {"begin", "wait 1.4"}, "Accessibility waiting", {"focus", "prompt"}},
    {"a shorter delay",
     {"delay 0.5", "begin", "wait 0.5"},
     "Accessibility waiting",
     {"focus", "prompt"}},
    {"prompted once, then still denied",
     {"begin", "wait 1.4", "request", "wait 5"},
     "Accessibility waiting | still denied",
     {"focus", "prompt"}},
    {"trust arrives",
     {"begin", "wait 1.4", "trust"},
     "Desktop upcoming",
     {"focus", "prompt", "focus"}},
    {"a request finds trust",
     {"begin", "grant", "request"},
     "Desktop upcoming",
     {"focus", "focus"}},
    {"equal trust again is harmless",
     {"begin", "untrust", "untrust", "trust", "trust"},
     "Desktop upcoming",
     {"focus", "focus"}},
    {"reconnect: no automatic request",
     {"begin reconnect", "wait 10"},
     "Accessibility upcoming reconnect",
     {"focus"}},
    {"reconnect: check again says still denied at once",
     {"begin reconnect", "request"},
     "Accessibility upcoming reconnect | still denied",
     {"focus"}},
    {"the still-denied message goes with the step",
     {"begin reconnect", "request", "trust", "untrust"},
     "Accessibility upcoming reconnect",
     {"focus", "focus", "focus"}},

    // Where the prompt is the desktop-wide switch, only the user's press calls it.
    {"switch: no automatic request",
     {"switch", "begin", "wait 10"},
     "Accessibility upcoming",
     {"focus"}},
    {"switch: the press turns it on",
     {"switch", "begin", "wait 10", "request"},
     "Accessibility waiting",
     {"focus", "prompt"}},
    {"switch: a second press says still denied",
     {"switch", "begin", "request", "request"},
     "Accessibility waiting | still denied",
     {"focus", "prompt"}},
    {"switch: trust lost later waits for the press again",
     {"switch", "begin", "request", "trust", "untrust", "wait 10"},
     "Accessibility upcoming",
     {"focus", "prompt", "focus", "focus"}},
    {"switch: the reconnect window's button turns it on",
     {"switch", "begin reconnect", "wait 10", "request"},
     "Accessibility waiting reconnect",
     {"focus", "prompt"}},
    {"switch: a reset done waits for the press",
     {"switch", "begin", "request", "reset", "reset done", "wait 10"},
     "Accessibility upcoming | turn on",
     {"focus", "prompt", "reset"}},

    // Folder steps.
    {"the folder test at 1.4 s",
     {"grant", "begin", "wait 1.4"},
     "Desktop waiting",
     {"focus", "check Desktop"}},
    {"reconnect: the folder test at once",
     {"grant", "begin reconnect", "wait 0"},
     "Desktop waiting reconnect",
     {"focus", "check Desktop"}},
    {"yes moves on",
     {"grant", "begin", "wait 1.4", "yes"},
     "Documents upcoming",
     {"focus", "check Desktop", "focus"}},
    {"no is denied and brings the window forward",
     {"grant", "begin", "wait 1.4", "no"},
     "Desktop denied",
     {"focus", "check Desktop", "focus"}},
    {"the timer asks nothing of a denied step",
     {"grant", "begin", "request", "no", "wait 1.4"},
     "Desktop denied",
     {"focus", "check Desktop", "focus"}},
    {"check again from denied",
     {"grant", "begin", "wait 1.4", "no", "request", "yes"},
     "Documents upcoming",
     {"focus", "check Desktop", "focus", "check Desktop", "focus"}},
    {"one test at a time",
     {"grant", "begin", "wait 1.4", "request"},
     "Desktop waiting",
     {"focus", "check Desktop"}},
    {"skip ignored while waiting",
     {"grant", "begin", "wait 1.4", "skip"},
     "Desktop waiting",
     {"focus", "check Desktop"}},
    {"skip an upcoming step",
     {"grant", "begin", "skip"},
     "Documents upcoming skipped Desktop",
     {"focus", "focus"}},
    {"skip a denied step",
     {"grant", "begin", "wait 1.4", "no", "skip"},
     "Documents upcoming skipped Desktop",
     {"focus", "check Desktop", "focus", "focus"}},
    {"a step left early keeps its timer from asking",
     {"grant", "begin", "skip", "wait 1.4"},
     "Documents waiting skipped Desktop",
     {"focus", "focus", "check Documents"}},
    {"a folder request without trust goes back",
     {"grant", "begin", "revoke", "request"},
     "Accessibility upcoming",
     {"focus", "focus"}},
    {"trust lost on a folder step",
     {"grant", "begin", "skip", "untrust"},
     "Accessibility upcoming skipped Desktop",
     {"focus", "focus", "focus"}},
    {"a skipped folder granted later leaves skipped",
     {"grant", "begin", "skip", "untrust", "trust", "wait 1.4", "yes"},
     "Documents upcoming",
     {"focus", "focus", "focus", "focus", "check Desktop", "focus"}},

    // A folder that is not there refuses nothing.
    {"a missing folder passes and says so",
     {"grant", "begin", "wait 1.4", "gone"},
     "Documents upcoming absent Desktop",
     {"focus", "check Desktop", "focus"}},
    {"reconnect: a missing folder passes at once",
     {"grant", "begin reconnect", "wait 0", "gone", "wait 0"},
     "Documents waiting reconnect absent Desktop",
     {"focus", "check Desktop", "check Documents"}},
    {"a missing folder that appears later is no longer absent",
     {"grant", "begin", "wait 1.4", "gone", "untrust", "trust", "wait 1.4", "yes"},
     "Documents upcoming",
     {"focus", "check Desktop", "focus", "focus", "focus", "check Desktop", "focus"}},
    {"a skipped folder found missing later is absent, not skipped",
     {"grant", "begin", "skip", "untrust", "trust", "wait 1.4", "gone"},
     "Documents upcoming absent Desktop",
     {"focus", "focus", "focus", "focus", "check Desktop", "focus"}},
    {"a new run forgets the missing folders",
     {"grant", "begin", "wait 1.4", "gone", "stop", "begin"},
     "Desktop upcoming",
     {"focus", "check Desktop", "focus", "focus"}},

    // Stale answers.
    {"an answer after stop",
     {"grant", "begin", "wait 1.4", "stop", "yes"},
     "Desktop waiting inactive",
     {"focus", "check Desktop"}},
    {"an answer after a trust loss",
     {"grant", "begin", "wait 1.4", "untrust", "yes"},
     "Accessibility upcoming",
     {"focus", "check Desktop", "focus"}},
    {"an answer from before a step change",
     {"grant", "begin", "wait 1.4", "untrust", "trust", "yes"},
     "Desktop upcoming",
     {"focus", "check Desktop", "focus", "focus"}},
    {"an answer after trust went silently",
     {"grant", "begin", "wait 1.4", "revoke", "yes"},
     "Accessibility upcoming",
     {"focus", "check Desktop", "focus"}},
    {"a timer after stop",
     {"begin", "stop", "wait 1.4"},
     "Accessibility upcoming inactive",
     {"focus"}},

    // The ready step.
    {"onboarding to the end",
     {"grant", "begin", "wait 1.4", "yes", "wait 1.4", "yes", "wait 1.4", "yes", "wait 10",
      "finish"},
     "Ready upcoming inactive",
     {"focus", "check Desktop", "focus", "check Documents", "focus", "check Downloads", "focus",
      "finished"}},
    {"finish without trust goes back",
     {"grant", "begin", "skip", "skip", "skip", "revoke", "finish"},
     "Accessibility upcoming skipped Desktop Documents Downloads",
     {"focus", "focus", "focus", "focus", "focus"}},
    {"finish off the ready step", {"grant", "begin", "finish"}, "Desktop upcoming", {"focus"}},
    {"trust lost on the ready step",
     {"grant", "begin", "skip", "skip", "skip", "untrust"},
     "Accessibility upcoming skipped Desktop Documents Downloads",
     {"focus", "focus", "focus", "focus", "focus"}},
    {"reconnect ends on its last folder",
     {"grant", "begin reconnect", "wait 0", "yes", "wait 0", "yes", "wait 0", "yes"},
     "Downloads waiting inactive reconnect",
     {"focus", "check Desktop", "check Documents", "check Downloads", "restored"}},
    {"reconnect reaching ready without trust goes back",
     {"grant", "begin reconnect", "wait 0", "yes", "wait 0", "yes", "wait 0", "no", "revoke",
      "skip"},
     "Accessibility upcoming reconnect skipped Downloads",
     {"focus", "check Desktop", "check Documents", "check Downloads", "focus", "focus"}},

    // Settings.
    {"settings on the Accessibility step",
     {"begin", "settings"},
     "Accessibility upcoming",
     {"focus", "open Accessibility"}},
    {"settings with trust moves on instead",
     {"begin", "grant", "settings"},
     "Desktop upcoming",
     {"focus", "focus"}},
    {"settings while not running",
     {"settings"},
     "Accessibility upcoming inactive",
     {"open Accessibility"}},
    {"back from folder settings, check again",
     {"grant", "begin", "wait 1.4", "no", "settings", "active"},
     "Desktop waiting",
     {"focus", "check Desktop", "focus", "open folder settings", "check Desktop"}},
    {"back from folder settings only once",
     {"grant", "begin", "wait 1.4", "no", "settings", "active", "no", "active"},
     "Desktop denied",
     {"focus", "check Desktop", "focus", "open folder settings", "check Desktop", "focus"}},
    {"becoming active without settings asks nothing",
     {"grant", "begin", "wait 1.4", "no", "active"},
     "Desktop denied",
     {"focus", "check Desktop", "focus"}},
    {"becoming active forwards the trust",
     {"begin", "grant", "active"},
     "Desktop upcoming",
     {"focus", "focus"}},
    {"settings on the ready step do not come back",
     {"grant", "begin", "skip", "skip", "skip", "settings", "active"},
     "Ready upcoming skipped Desktop Documents Downloads",
     {"focus", "focus", "focus", "focus", "open folder settings"}},

    // A desktop without settings pages is sent to none.
    {"pageless: settings on the Accessibility step open nothing",
     {"pageless", "begin", "settings"},
     "Accessibility upcoming",
     {"focus"}},
    {"pageless: settings on a folder step open nothing",
     {"pageless", "grant", "begin", "wait 1.4", "no", "settings"},
     "Desktop denied",
     {"focus", "check Desktop", "focus"}},

    // The reset.
    {"a reset running",
     {"begin", "wait 1.4", "reset"},
     "Accessibility waiting resetting | resetting entry",
     {"focus", "prompt", "reset"}},
    {"a reset done",
     {"begin", "wait 1.4", "reset", "reset done"},
     "Accessibility waiting | turn on",
     {"focus", "prompt", "reset", "prompt"}},
    {"a reset failed",
     {"begin reconnect", "reset", "reset failed"},
     "Accessibility upcoming reconnect | remove and add",
     {"focus", "reset"}},
    {"a reset done in a reconnect flow",
     {"begin reconnect", "reset", "reset done"},
     "Accessibility waiting reconnect | turn on",
     {"focus", "reset", "prompt"}},
    {"trust back by the reset's answer",
     {"begin", "reset", "grant", "reset done"},
     "Desktop upcoming | resetting entry", // the message belongs to the Accessibility step
     {"focus", "reset", "focus"}},
    {"one reset at a time, nothing else meanwhile",
     {"begin", "reset", "reset", "request", "trust", "wait 1.4"},
     "Accessibility upcoming resetting | resetting entry",
     {"focus", "reset"}},
    {"a reset with trust moves on",
     {"begin", "grant", "reset"},
     "Desktop upcoming",
     {"focus", "focus"}},
    {"no reset on a folder step", {"grant", "begin", "reset"}, "Desktop upcoming", {"focus"}},
    {"a late reset answer clears resetting",
     {"begin", "reset", "stop", "reset done"},
     "Accessibility upcoming inactive | resetting entry",
     {"focus", "reset"}},
    {"unresettable: the re-check says the service is still off",
     {"unresettable", "begin reconnect", "request"},
     "Accessibility upcoming reconnect | still off",
     {"focus"}},
    {"unresettable: the switch's second press says still off",
     {"unresettable", "switch", "begin", "request", "request"},
     "Accessibility waiting | still off",
     {"focus", "prompt"}},
    {"unresettable: a confirmed reset does nothing",
     {"unresettable", "begin", "wait 1.4", "reset"},
     "Accessibility waiting",
     {"focus", "prompt"}},
    {"a reset answer after a new run",
     {"begin", "reset", "stop", "begin", "reset failed"},
     "Accessibility upcoming",
     {"focus", "reset", "focus"}},
};

TEST(SetupFlow, Transitions) {
  for (const auto& transition : transitions) {
    SCOPED_TRACE(transition.name);
    Rig rig;
    for (const auto& event : transition.script)
      rig.run(event);
    EXPECT_EQ(rig.state(), transition.state);
    EXPECT_EQ(rig.log, transition.log);
  }
}

TEST(SetupFlow, BeginClearsTheRunButKeepsAlwaysCopy) {
  Rig rig;
  rig.run("begin");
  rig.flow->alwaysCopy = true;
  rig.flow->practice = true;
  rig.flow->didDrop = true;
  rig.run("request");
  rig.run("request");
  rig.run("stop");
  rig.run("begin reconnect");
  EXPECT_TRUE(rig.flow->active);
  EXPECT_TRUE(rig.flow->alwaysCopy());
  EXPECT_FALSE(rig.flow->practice());
  EXPECT_FALSE(rig.flow->didDrop());
  EXPECT_EQ(rig.flow->recoveryMessage(), std::nullopt);
}

TEST(SetupFlow, AnswersAndTimersOutliveTheFlowHarmlessly) {
  Rig rig;
  rig.run("grant");
  rig.run("begin");
  rig.run("wait 1.4"); // a folder test under way
  rig.run("untrust");
  rig.run("reset"); // a reset under way, and the Accessibility step's timer
  std::weak_ptr<SetupFlow> weak = rig.flow;
  rig.flow.reset();
  EXPECT_TRUE(weak.expired()) << "the slots and queued work hold the flow weakly";
  rig.run("yes");
  rig.run("reset done");
  rig.loop.advance(10);
}

TEST(SetupFlow, ObserversAreToldBeforeEachChange) {
  Rig rig;
  std::vector<std::string> seen;
  auto handle = rig.flow->observe([&] { seen.push_back(rig.state()); });
  rig.run("begin"); // active is no published property
  EXPECT_TRUE(seen.empty()) << "nothing published changed";
  rig.run("wait 1.4");
  EXPECT_EQ(seen, std::vector<std::string>{"Accessibility upcoming"}) << "told before the change";
  rig.run("request");
  rig.run("request"); // the same message again: no change
  EXPECT_EQ(seen.size(), 2u);
  rig.run("trust"); // step and phase change
  EXPECT_EQ(seen.size(), 4u);

  handle.reset();
  rig.run("untrust");
  EXPECT_EQ(seen.size(), 4u);
}

TEST(SetupFlow, AnObserverMayLetGoOfItselfOrOthersWhileTold) {
  Rig rig;
  int first = 0;
  int second = 0;
  std::shared_ptr<void> other;
  std::shared_ptr<void> self = rig.flow->observe([&] {
    ++first;
    self.reset();
    other.reset();
  });
  other = rig.flow->observe([&] { ++second; });
  rig.flow->alwaysCopy = true;
  rig.flow->alwaysCopy = false;
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 1) << "told in the round its handle was dropped, not after";
}

TEST(SetupFlow, PresentationOfEveryCase) {
  struct Case {
    bool completed;
    bool trusted;
    bool reviewPending;
    Presentation expected;
  };
  const Case cases[] = {
      {false, false, false, Presentation::onboarding},
      {false, false, true, Presentation::onboarding},
      {false, true, false, Presentation::onboarding},
      {false, true, true, Presentation::onboarding},
      {true, true, false, Presentation::none},
      {true, false, false, Presentation::reconnect},
      {true, false, true, Presentation::reconnect},
      {true, true, true, Presentation::reconnect},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "completed " << c.completed << ", trusted " << c.trusted
                                      << ", review pending " << c.reviewPending);
    EXPECT_EQ(SetupFlow::presentation(c.completed, c.trusted, c.reviewPending), c.expected)
        << c.completed << c.trusted << c.reviewPending;
  }
}

TEST(SetupStep, RawValuesAndFolders) {
  for (int raw = -1; raw <= 5; ++raw) {
    SCOPED_TRACE(::testing::Message() << "raw value " << raw);
    const auto step = SetupStep::fromRawValue(raw);
    ASSERT_EQ(step.has_value(), raw >= 0 && raw <= 4) << raw;
    if (step) {
      EXPECT_EQ(step->rawValue(), raw);
    }
  }
  std::vector<int> order;
  for (const SetupStep step : SetupStep::allCases())
    order.push_back(step.rawValue());
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));

  EXPECT_EQ(SetupStep(SetupStep::accessibility).directory(), std::nullopt);
  EXPECT_EQ(SetupStep(SetupStep::desktop).directory(), UserFolder::desktop);
  EXPECT_EQ(SetupStep(SetupStep::documents).directory(), UserFolder::documents);
  EXPECT_EQ(SetupStep(SetupStep::downloads).directory(), UserFolder::downloads);
  EXPECT_EQ(SetupStep(SetupStep::ready).directory(), std::nullopt);
  EXPECT_EQ(SetupStep(SetupStep::downloads).title(), "Downloads");
  EXPECT_EQ(SetupStep(SetupStep::ready).symbol(), "checkmark.circle");
  EXPECT_EQ(SetupStep(SetupStep::accessibility).explanation(),
            "Turn on the desktop\u2019s accessibility switch (assistive technologies) so "
            "Tallowmere can identify the folder under your pointer in the file manager while you "
            "drag.");
  EXPECT_EQ(SetupStep(SetupStep::ready).explanation(),
            "Drag a file or folder over a folder in the file manager. Pause, slide into the menu, "
            "then release on a subfolder or the blank strip at the top.");
}

} // namespace
} // namespace tallowmere::testing
