#pragma once

#include "app/messages.h"
#include "platform/status_item.h"

#include <functional>
#include <memory>
#include <string>

namespace tallowmere {

// The program's item in the status area and its menu, and the status text that the menu's
// first line and the item's tooltip show. Main thread only. Owned through a shared_ptr, so
// that the menu can hold it weakly.
class StatusMenu : public std::enable_shared_from_this<StatusMenu> {
  struct Key {
    explicit Key() = default;
  };

public:
  // What "Undo" would reverse.
  enum class Undoable { nothing, move, copy };
  // How the items stand when the menu opens.
  struct Standing {
    bool alwaysCopy = false;
    bool busy = false;       // a transfer or an undo runs
    bool revealable = false; // the last drop's item has a place to show
    Undoable undoable = Undoable::nothing;
    bool startsAtLogin = false;
  };
  // What the items do, each called on the main thread when chosen.
  struct Actions {
    std::function<void()> toggleCopy;
    std::function<void()> reveal;
    std::function<void()> undo;
    std::function<void()> permissions;
    std::function<void()> togglePause;
    std::function<void()> toggleLogin;
    std::function<void()> quit;
  };

  // The status bar must outlive the menu.
  static std::shared_ptr<StatusMenu> create(StatusBar& bar);
  StatusMenu(Key, StatusBar& bar) : bar_(bar) {}
  StatusMenu(const StatusMenu&) = delete;
  StatusMenu& operator=(const StatusMenu&) = delete;

  // Adds the item to the status area; throws std::system_error when there is none to add to.
  void install();
  bool installed() const { return item_ != nullptr; }
  // The item; null before install.
  StatusItem* item() const { return item_.get(); }

  // Shows the text on the menu's first line and in the tooltip.
  void note(const std::string& text);
  const std::string& diagnostics() const { return diagnostics_; }

  // A new menu, and the item's symbol, for the trust and the pause, with the notices as the
  // submenu of "Privacy & Terms"; nothing before install.
  void rebuild(bool trusted, bool paused, std::shared_ptr<Menu> notices);
  // Brings the items up to date, as just before the menu opens.
  void update();
  // "Always Copy" shows the setting at once.
  void showCopy(bool on);
  // "Start at Login" shows the session's standing at once.
  void showLogin(bool on);
  // Opens the menu as a click on the item does; nothing before install.
  void click();
  // The menu as it would open now, its items brought up to date; null before the first
  // rebuild.
  std::shared_ptr<const Menu> current();

  // The edge zone's submenu; none: no such item.
  std::shared_ptr<Menu> edgeZone;
  // The controller's slots.
  Actions actions;
  std::function<Standing()> standing;

private:
  StatusBar& bar_;
  std::unique_ptr<StatusItem> item_;
  std::shared_ptr<Menu> menu_;
  std::string diagnostics_ = message::waitingForDrag;
  std::shared_ptr<MenuItem> receiptItem_;
  std::shared_ptr<MenuItem> diagnosticItem_;
  std::shared_ptr<MenuItem> revealItem_;
  std::shared_ptr<MenuItem> copyItem_;
  std::shared_ptr<MenuItem> loginItem_;
};

} // namespace tallowmere
