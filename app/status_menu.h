#pragma once

#include "app/hover_delay.h"
#include "app/messages.h"
#include "platform/status_item.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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
  // A drop of the history, as its item of "Recent Drops" shows it.
  struct Drop {
    std::uint64_t id = 0;
    std::string title;
    bool revealable = false;
    bool undoable = false;
    std::string standing; // why it cannot be undone; empty when it can
  };
  // How the items stand when the menu opens.
  struct Standing {
    bool alwaysCopy = false;
    bool busy = false;       // a transfer or an undo runs
    bool revealable = false; // the last drop's item has a place to show
    Undoable undoable = Undoable::nothing;
    bool startsAtLogin = false;
    std::vector<Drop> drops = {};         // newest first
    std::vector<std::string> pinned = {}; // the pinned folders' titles, in order
    HoverDelay hoverDelay = HoverDelay::normal;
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
    std::function<void(std::uint64_t drop)> revealDrop = {};
    std::function<void(std::uint64_t drop)> undoDrop = {};
    std::function<void()> pinFolder = {};
    std::function<void(std::size_t index)> movePinnedUp = {};
    std::function<void(std::size_t index)> movePinnedDown = {};
    std::function<void(std::size_t index)> unpin = {};
    std::function<void(HoverDelay delay)> setHoverDelay = {};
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
  std::shared_ptr<MenuItem> dropsItem_;
  std::shared_ptr<MenuItem> pinnedItem_;
  std::shared_ptr<MenuItem> hoverItem_;
};

} // namespace tallowmere
