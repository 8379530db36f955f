#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tallowmere {

class Menu;

// One line of a menu. The model is shared with the backend, which reads it each time the
// menu opens, so that changing an item is all it takes to change what the user sees.
struct MenuItem {
  std::string title;
  std::function<void()> action; // empty: the item does nothing
  std::string keyEquivalent;    // "z" for the command key and z; empty: none
  bool enabled = true;
  bool checked = false;
  std::shared_ptr<Menu> submenu;
  bool separator = false;

  static std::shared_ptr<MenuItem> line() {
    auto item = std::make_shared<MenuItem>();
    item->separator = true;
    item->enabled = false;
    return item;
  }
};

// A menu model; items are enabled unless they say otherwise (no automatic enabling).
class Menu {
public:
  std::vector<std::shared_ptr<MenuItem>> items;
  // Called just before the menu opens, so that its items can be brought up to date.
  std::function<void()> willOpen;

  std::shared_ptr<MenuItem> add(std::string title, std::function<void()> action = {},
                                std::string keyEquivalent = {}) {
    auto item = std::make_shared<MenuItem>();
    item->title = std::move(title);
    item->action = std::move(action);
    item->keyEquivalent = std::move(keyEquivalent);
    items.push_back(item);
    return item;
  }
  void addSeparator() { items.push_back(MenuItem::line()); }
};

// The program's icon in the desktop's status area (the tray), with its menu. Main thread.
class StatusItem {
public:
  StatusItem() = default;
  StatusItem(const StatusItem&) = delete;
  StatusItem& operator=(const StatusItem&) = delete;
  virtual ~StatusItem() = default;

  // False when the item has no button to show an icon and a tooltip on.
  virtual bool hasButton() const = 0;
  // Shows the named symbol with this accessibility description; false, changing nothing,
  // when the desktop has no such symbol.
  virtual bool setSymbol(const std::string& name, const std::string& description) = 0;
  virtual void setTooltip(const std::string& text) = 0;
  // The menu that a click on the item opens.
  virtual void setMenu(std::shared_ptr<Menu> menu) = 0;
  // Opens the menu as a click on the button does; never fails.
  virtual void performClick() = 0;
};

// Makes the status item. Main thread.
class StatusBar {
public:
  StatusBar() = default;
  StatusBar(const StatusBar&) = delete;
  StatusBar& operator=(const StatusBar&) = delete;
  virtual ~StatusBar() = default;

  // A square item in the status area; throws std::system_error when there is none to add to.
  virtual std::unique_ptr<StatusItem> makeStatusItem() = 0;
};

} // namespace tallowmere
