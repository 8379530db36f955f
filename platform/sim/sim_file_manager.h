#pragma once

#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/geometry.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_element_tree.h"
#include "platform/url.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// A file manager's window on the simulated desktop that shows a real folder as the
// accessibility service reports it: a Role::window whose Attribute::document is the folder's
// URL as text, holding one item per visible entry (hidden names left out, in the file
// browser's order). Each item carries its Attribute::url (folders as directory URLs) and
// Attribute::filename. Icons fill rows from the top left: a Role::group with the URL, holding
// the Role::image and the Role::staticText of its label. The list style shows one Role::row
// per entry instead, with the URL on the Role::textField of the name cell, so that a hit on
// the date cell is found only through the row. Entries that do not fit in the window have no
// frame, as if scrolled away.
class SimFileManager {
public:
  enum class Style { icons, list };

  struct Item {
    std::string name;
    Url url;
    bool folder = false;
    std::optional<Rect> frame;     // the whole item, screen coordinates; none when out of view
    std::optional<Rect> icon;      // its picture, screen coordinates
    SimElement* element = nullptr; // the element that carries Attribute::url
  };

  static constexpr Rect defaultWindow{{120, 160}, {720, 520}};
  static constexpr double toolbarHeight = 52;
  static constexpr double iconCell = 100; // the square each icon takes in the grid
  static constexpr double iconMargin = 10;
  static constexpr double rowHeight = 24;   // list style, the column headers as high
  static constexpr double nameColumn = 0.6; // share of the width

  // The application's window with `folder` in it, made frontmost. The desktop, tree and file
  // system must outlive it. Throws std::system_error when the folder cannot be listed, and
  // std::logic_error when the desktop has no screen.
  SimFileManager(SimDesktop& desktop, SimElementTree& tree, FileSystem& fs, Application application,
                 const Url& folder, Rect window = defaultWindow, Style style = Style::icons);
  SimFileManager(const SimFileManager&) = delete;
  SimFileManager& operator=(const SimFileManager&) = delete;

  // Shows another folder in the window; throws as the constructor does and then keeps the
  // folder it showed. Each showing is a new window element on top of the earlier ones, which
  // stay in the tree, closed and unreachable by any point of the window, as stale elements do.
  void show(const Url& folder);
  void show(const Url& folder, Style style);
  // Reads the folder again, after the disk changed.
  void refresh() { show(folder_); }
  // Makes the file manager the frontmost application.
  void activate();

  const Url& folder() const { return folder_; }
  Style style() const { return style_; }
  Rect window() const { return window_; }
  const Application& application() const { return application_; }
  SimDesktop& desktop() const { return desktop_; }
  SimElement& windowElement() const { return *windowElement_; }

  const std::vector<Item>& items() const { return items_; }
  // Throws std::invalid_argument when the folder shows no entry of that name.
  const Item& item(const std::string& name) const;
  // The screen point at the centre of the item's icon; throws std::invalid_argument when the
  // item is not shown or out of view.
  Point centre(const std::string& name) const;
  // The item in view under a screen point; null when there is none.
  const Item* itemAt(Point screen) const;

private:
  struct Entry {
    std::string name;
    bool folder = false;
  };
  std::vector<Entry> read(const Url& folder) const;
  void layOutIcons(SimElement& content, const std::vector<Entry>& entries, const Url& folder);
  void layOutList(SimElement& content, const std::vector<Entry>& entries, const Url& folder);
  // A screen rectangle in accessibility coordinates.
  Rect accessible(const Rect& screen) const;
  Rect content() const;

  SimDesktop& desktop_;
  FileSystem& fs_;
  Application application_;
  SimElement& applicationElement_;
  Rect window_;
  Style style_;
  Url folder_;
  Rect primary_;
  SimElement* windowElement_ = nullptr;
  std::vector<Item> items_;
};

} // namespace tallowmere
