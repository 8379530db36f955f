#pragma once

#include "app/app_platform.h"
#include "cards/card_owner.h"
#include "cards/destination.h"
#include "filing/drop_receipt.h"
#include "filing/filing.h"
#include "filing/listing.h"
#include "finder/finder_probe.h"
#include "notices/notice_panel.h"
#include "platform/geometry.h"
#include "platform/status_item.h"
#include "platform/url.h"
#include "setup/setup_panel.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// The controller: launch, the status item and its menu, the cascade of cards, drops, undo
// and reveal, the practice folder, the setup and notice windows. One instance for the life of the
// program, owned through a shared_ptr so that the closures it hands out can hold it weakly. Main
// thread only.
class App : public std::enable_shared_from_this<App> {
  struct Key {
    explicit Key() = default;
  };
  class Owner;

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

  void refresh(bool force);
  void note(const std::string& text);
  void alert(const std::string& text);
  void saveCopy(bool value);
  void updateMenu();
  void menuNeedsUpdate();
  void toggleCopy();
  void togglePause();
  void quit();
  // The session or the user asked the program to end (SIGTERM, SIGINT): it ends at once when
  // nothing runs, else a copy is cancelled and rolled back and it ends once the transfer or
  // undo came back.
  void terminateRequested();

  // The cascade of cards.
  void probeOpen(const Url& folder, Point at);
  void show(const Url& folder, const Rect& beside);
  void hover(Destination& card, std::optional<Destination::Hit> hit);
  void browse(Destination& card, int index);
  void exit(Destination& card);
  void truncate(int keep);
  void closeTree();
  std::shared_ptr<Timer> later(double seconds, std::function<void()> action);

  // Drops.
  DragOperationMask operation(DragInfo& info);
  bool accept(const Url& item, const Url& destination, DragOperationMask operation);

  // Undo and reveal.
  void undo();
  void revealLast();
  // A fresh practice folder in the temporary folder, opened in the file manager.
  void openTest();

  // Setup and notices. Shows the setup or reconnect window when one is due; true when so.
  bool presentIfNeeded();
  // "Permissions…": the window that is due, else the setup window.
  void showSetup();

  // What the cards see of the controller.
  std::shared_ptr<CardOwner> owner() const;

  // Fields in their order of declaration.
  bool completed = false;
  bool busy = false;
  std::unique_ptr<StatusItem> status;
  std::vector<std::unique_ptr<Panel>> panels;
  std::vector<std::shared_ptr<Destination>> views;
  bool leftward = true;
  Destination* current = nullptr; // one of views, or none
  std::shared_ptr<Timer> dwell;
  std::shared_ptr<Timer> dismiss;
  std::optional<Url> finderRoot;
  const std::shared_ptr<FinderProbe> probe;
  std::shared_ptr<Timer> watcher;
  std::shared_ptr<Timer> trustTimer;
  std::optional<Url> lastResult;
  std::optional<DropReceipt> receipt;
  Rect treeScreen;
  bool paused = false;
  bool copyOnly = false;
  std::string diagnostics = "Waiting for Finder drag";
  bool trust = false;
  const std::shared_ptr<SetupPanel> setup;
  const std::shared_ptr<NoticePanel> notices;
  std::shared_ptr<MenuItem> receiptItem;
  std::shared_ptr<MenuItem> diagnosticItem;
  std::shared_ptr<MenuItem> revealItem;
  std::shared_ptr<MenuItem> copyItem;
  bool ending = false; // asked to end; waits for the running transfer or undo

private:
  // Where a card stands while its folder is listed.
  struct Placement {
    bool leftward;
    double baseX;
    double x;
    double width;
    double top;
  };

  void installSetupClosures();
  // Makes a change to the stored settings; one that cannot be stored holds for this run, and
  // the first such failure is told in the status text.
  void store(const std::function<void(Services&)>& change);
  void tickWatcher(Point opening);
  void listed(std::size_t depth, const std::shared_ptr<Destination>& card,
              const std::optional<Listing>& listing, const Placement& placement);
  void transferred(const Url& destination, bool move, const std::optional<Filing::Result>& result,
                   const std::string& error);
  void undone(bool moved, const std::optional<std::optional<Url>>& result,
              const std::string& error);

  AppPlatform platform_;
  const std::shared_ptr<Owner> owner_;
  bool toldUnsaved_ = false;
  bool presentDue_ = false; // the launch's window waits for the first answer of trust
};

} // namespace tallowmere
