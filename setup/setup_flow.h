#pragma once

#include "platform/loop.h"
#include "platform/services.h"
#include "setup/observable.h"
#include "setup/setup_step.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace tallowmere {

// The model behind the first-run setup window (onboarding) and the reconnect window: it
// walks Accessibility, Desktop, Documents and Downloads to the ready step, asking for each
// permission in turn and dropping timers and answers of an earlier step or run. It reaches
// the rest of the program only through its closure slots, each called on the main thread
// through a copy, so that a slot may replace itself while it runs; an empty slot does
// nothing (and `granted` answers false). Main thread only. Owned through a shared_ptr, so
// that its timers and answers can hold it weakly.
class SetupFlow : public ObservableObject, public std::enable_shared_from_this<SetupFlow> {
  struct Key {
    explicit Key() = default;
  };
  struct FolderQueue;

public:
  enum class Phase {
    upcoming = 0, // the step is shown and nothing has been asked yet
    waiting = 1,  // the Accessibility prompt was raised, or a folder test is running
    denied = 2,   // the folder test answered no
  };
  enum class Presentation { none = 0, onboarding = 1, reconnect = 2 };

  // The pause between showing a step and asking for its permission, in onboarding.
  static constexpr double onboardingDelay = 1.4;
  // How long a restarted file manager is given to show its tree before it is looked at again.
  static constexpr double restartSettle = 2.0;

  // Which window is due: onboarding until setup was completed; then the reconnect window
  // while trust is missing or a folder review is pending; otherwise none.
  static Presentation presentation(bool completed, bool trusted, bool reviewPending);

  // The loop and services must outlive the flow and the work it queues.
  static std::shared_ptr<SetupFlow> create(Loop& loop, Services& services);
  SetupFlow(Key, Loop& loop, Services& services);

  // Starts a run, or only calls `focus` while one is running.
  void begin(bool reconnect);
  // Asks for the current step's permission: the Accessibility prompt or the folder test.
  void request();
  // Leaves the current folder step, skipped or granted.
  void advance(bool skip);
  // The current Accessibility trust: its arrival moves on from the Accessibility step, its
  // loss goes back there. Equal values again are harmless.
  void trustChanged(bool trusted);
  // The program became the active application, perhaps back from the system settings.
  void becameActive();
  // Opens the settings pane of the current step.
  void settings();
  // Completes onboarding on the ready step.
  void finish();
  // Ends the run; the published properties keep their values.
  void stop();
  // The user confirmed the reset of the program's Accessibility decision.
  void resetConfirmed();
  // Restarts the file manager of this name, which shows no tree, and looks again once it
  // had time to show one.
  void restartFileManager(const std::string& name);

  // Whether the system keeps an Accessibility decision of the program's own that a reset
  // removes; where it does not, the reset is neither offered nor done.
  bool canResetAccess() const;
  // Whether the desktop has this settings page; where it has none, nothing sends the user
  // there.
  bool hasSettings(SettingsPage page) const;

  // Fields in the order the views and the controller know them.

  // The running flow is a reconnect flow rather than onboarding.
  Published<bool> reconnecting{*this, false};
  // Shown on the Accessibility step after a failed re-check, and during and after a reset.
  Published<std::optional<std::string>> recoveryMessage{*this};
  // A reset is running; most operations are ignored meanwhile.
  Published<bool> resetting{*this, false};
  // A reconnect flow has completed; the flow is inactive already.
  std::function<void()> didRestore = [] {};

private:
  Loop& loop_;
  Services& services_;
  const std::shared_ptr<FolderQueue> folderQueue_;

public:
  // Removes the program's Accessibility decision; the completion gets true on success. By
  // default runs the reset tool off the main thread.
  std::function<void(std::function<void(bool)> completion)> resetAccessibility;
  Published<SetupStep> step{*this, SetupStep::accessibility};
  Published<Phase> phase{*this, Phase::upcoming};
  // Folder steps that the user skipped and that were not granted afterwards.
  Published<std::set<SetupStep>> skipped{*this};
  // Mirror of the "Always Copy" setting, kept by the controller.
  Published<bool> alwaysCopy{*this, false};
  // Whether the session starts the program at login, kept by the controller.
  Published<bool> startAtLogin{*this, false};
  // The practice folder was opened from the setup window.
  Published<bool> practice{*this, false};
  // A drop succeeded while the flow was active.
  Published<bool> didDrop{*this, false};
  // The current Accessibility trust; must answer at once.
  std::function<bool()> granted = [] { return false; };
  // Lets the system ask the user for Accessibility trust; the answer comes as trustChanged.
  std::function<void()> promptAX = [] {};
  // Whether promptAX only lets the system ask the user; false where it grants the trust at
  // once for the whole desktop, and then only the user's own press calls it.
  std::function<bool()> trustPromptAsks = [] { return true; };
  // What that slot answers; true when it is empty.
  bool promptAsks() const;
  std::function<void()> showPrivacy = [] {};
  // Opens a settings page of the desktop; by default through the services.
  std::function<void(SettingsPage page)> openSettings;
  // Onboarding has completed; the flow is inactive already.
  std::function<void()> didFinish = [] {};
  // Brings the setup window to the front.
  std::function<void()> focus = [] {};
  std::function<void()> startPractice = [] {};
  // Stores the "Always Copy" setting.
  std::function<void(bool)> setCopy = [](bool) {};
  // Asks for the start at login to be switched; the controller sets startAtLogin to what the
  // session will do.
  std::function<void(bool)> setLogin = [](bool) {};
  // Tests the user's folder and answers once, on the main thread; by default reads it on a
  // serial queue of its own.
  std::function<void(UserFolder folder, std::function<void(FolderAccess)> completion)> check;

  // Folder steps whose folder was not there: they passed with nothing to allow.
  Published<std::set<SetupStep>> absent{*this};
  // The running file managers that show no accessible tree, as last looked at once trust was
  // there; onboarding only, since the reconnect window closes as soon as it is done.
  Published<std::vector<UnreadableFileManager>> unreadableFileManagers{*this};
  // A file manager is being restarted.
  Published<bool> restarting{*this, false};
  // Finds the file managers that show no tree and answers once, on the main thread; by
  // default asks the services off the main thread.
  std::function<void(std::function<void(std::vector<UnreadableFileManager>)> completion)>
      findUnreadableFileManagers;
  // Restarts a file manager and answers once, on the main thread, true when it started again;
  // by default through the services off the main thread.
  std::function<void(const std::string& name, std::function<void(bool)> completion)>
      restartFileManagerNamed;

private:
  // Incremented by every transition; a timer or answer that captured an older value is
  // dropped.
  std::int64_t generation_ = 0;

public:
  // A run is under way.
  bool active = false;
  // Whether the session can use the Accessibility trust at all. Where it cannot, the flow
  // leaves the step out: nothing is asked, the folder steps and the ready step stand open as
  // though the trust were there, and the file managers that show no tree are not looked for,
  // since no watch reads it. Set before the first run.
  bool accessibilityStep = true;
  // How the practice drop is made: through the file manager's folders, or, where only the
  // edge zone takes drags, through the zone's Open Windows; none where no drag can reach the
  // program. Set before the first run.
  enum class PracticeRoad { fileManager, edgeZone, none };
  PracticeRoad practiceRoad = PracticeRoad::fileManager;
  // Seconds between showing a step and its automatic request in onboarding.
  double delay = onboardingDelay;

private:
  // The user was sent to the folder settings from a folder step.
  bool returningFromFolderSettings_ = false;
  // Incremented by every look at the file managers; an older look's answer is dropped.
  std::int64_t looks_ = 0;

  void enter(SetupStep next);
  void answer(FolderAccess access, std::int64_t started);
  void lookAtFileManagers();
  void resetAnswer(bool done, std::int64_t started);
  bool isGranted() const;
  void end();
};

} // namespace tallowmere
