#pragma once

#include "app/app_platform.h"
#include "app/cascade.h"
#include "app/destination_folders.h"
#include "app/edge_zone.h"
#include "app/filer.h"
#include "app/hover_delay.h"
#include "app/login_start.h"
#include "app/requests.h"
#include "app/status_menu.h"
#include "finder/finder_probe.h"
#include "notices/notice_panel.h"
#include "platform/drag_info.h"
#include "platform/loop.h"
#include "platform/services.h"
#include "platform/url.h"
#include "setup/setup_panel.h"

#include <functional>
#include <memory>
#include <string>

namespace tallowmere {

// The controller: it owns and wires the cascade of cards, the filer and the status menu,
// the probe, the setup and notice windows and the start at login, and answers the
// application's delegate calls.
// One instance for the life of the program, owned through a shared_ptr so that the closures
// it hands out can hold it weakly. Main thread only.
class App : public std::enable_shared_from_this<App> {
  struct Key {
    explicit Key() = default;
  };

public:
  static std::shared_ptr<App> create(const AppPlatform& platform);
  App(Key, const AppPlatform& platform);
  App(const App&) = delete;
  App& operator=(const App&) = delete;
  ~App();

  // The application's delegate.
  void applicationDidFinishLaunching();
  void applicationDidBecomeActive();
  bool applicationShouldHandleReopen(bool hasVisibleWindows);
  // A launch again: the running setup window to the front, else the window that is due;
  // true when one is shown.
  bool bringUpWindow();
  // The session or the user asked the program to end (SIGTERM, SIGINT): it ends at once when
  // nothing runs, else a copy is cancelled and rolled back and it ends once the transfer or
  // undo came back.
  void terminateRequested();

  // What the menu and the setup window ask for.
  void saveCopy(bool value);
  void toggleCopy();
  void togglePause();
  void quit();
  // A fresh practice folder in the temporary folder, opened in the file manager.
  void openTest();
  // Shows the setup or reconnect window when one is due; true when so.
  bool presentIfNeeded();
  // "Permissions…": the window that is due, else the setup window.
  void showSetup();
  // "Pin a Folder…": the folder chooser; the folder chosen goes last among the pinned ones.
  void pinFolder();
  // Scales the probe's rest and the cascade's dwell, and stores the choice.
  void setHoverDelay(HoverDelay delay);

  // The parts, for the program's tests and the demo.
  Cascade& cascade() { return *cascade_; }
  const Cascade& cascade() const { return *cascade_; }
  Filer& filer() { return *filer_; }
  const Filer& filer() const { return *filer_; }
  StatusMenu& statusMenu() { return *statusMenu_; }
  const StatusMenu& statusMenu() const { return *statusMenu_; }
  SetupPanel& setup() const { return *setup_; }
  const LoginStart& loginStart() const { return *loginStart_; }
  // The pinned and recent folders that the Destinations card offers.
  DestinationFolders& destinations() { return *destinations_; }
  const DestinationFolders& destinations() const { return *destinations_; }
  std::shared_ptr<const FinderProbe> probe() const { return probe_; }
  EdgeZone& zone() { return *zone_; }
  const EdgeZone& zone() const { return *zone_; }

  bool copyOnly() const { return copyOnly_; }
  bool trusted() const { return trust_; }
  bool paused() const { return paused_; }
  HoverDelay hoverDelay() const { return hoverDelay_; }
  // The trust is asked again on a timer, as it is once launched.
  bool rechecksTrust() const { return trustTimer_ != nullptr; }

private:
  // Hands each part the closures by which it reaches the others.
  void connect();
  void installSetupClosures();
  // The recent drops, the pinned folders and the hover delay in the menu.
  void connectDestinations();
  // The edge zone's closures, and its edge as stored.
  void connectZone();
  void startZone();
  void chooseEdge(Edge edge);
  // Pins a folder released on the Destinations card's heading; a file is refused.
  bool pinDropped(const Url& item);
  void refresh(bool force);
  // Held drags are watched where the user trusts the program (X11); elsewhere no trust is of
  // use, and only the edge zone sees a drag.
  bool watchesHeldDrags() const { return platform_.session == DisplaySession::x11; }
  // Drags can open the cards now, by the watch or by the edge zone: what the menu's pause is
  // offered for.
  bool reachable() const {
    return platform_.session == DisplaySession::waylandEdge || (watchesHeldDrags() && trust_);
  }
  void updateMenu();
  void alert(const std::string& text);
  // Makes a change to the stored settings; one that cannot be stored holds for this run, and
  // the first such failure is told in the status text.
  void store(const std::function<void(Services&)>& change);
  // The operation a drag over the open cascade is offered.
  DragOperationMask offer(DragInfo& info);
  void filed(const Url& destination, const Url& output);

  AppPlatform platform_;
  // In this order so that, as the controller goes, the windows go first and the status item
  // last.
  const std::shared_ptr<StatusMenu> statusMenu_;
  const std::shared_ptr<Cascade> cascade_;
  const std::shared_ptr<Filer> filer_;
  const std::shared_ptr<FinderProbe> probe_;
  const std::shared_ptr<SetupPanel> setup_;
  const std::shared_ptr<NoticePanel> notices_;
  const std::shared_ptr<Requests> requests_;
  const std::shared_ptr<LoginStart> loginStart_;
  const std::shared_ptr<DestinationFolders> destinations_;
  const std::shared_ptr<EdgeZone> zone_;
  std::shared_ptr<Timer> trustTimer_;
  bool trust_ = false;
  bool paused_ = false;
  bool copyOnly_ = false;
  HoverDelay hoverDelay_ = HoverDelay::normal;
  bool toldUnsaved_ = false;
  bool presentDue_ = false; // the launch's window waits for the first answer of trust
};

} // namespace tallowmere
