#pragma once

#include "platform/linux/x11/atspi_calls.h"
#include "platform/linux/x11/bus_connection.h"
#include "platform/url.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallowmere::atspi {

// What an element found at a point knows of its window.
struct Window {
  Ref frame;
  Ref hit;
  std::int32_t pid = 0;
  std::string objectPath;
  std::string title;
  bool desktop = false;
};

// Where the items of the file managers' views stand: the icons of Caja and PCManFM (GTK 2 and
// 3) named after their items, their lists and tables row by row, the grid and column view of
// Nautilus (GTK 4), the tables of Thunar and the cells of Dolphin (Qt) named after their items;
// each item in the folder of its pane. The pane's folder is the file manager's own word on the
// session bus for the window, else its pane's location entry or path buttons, else the folder
// that the window's title names; the desktop folder for a window that draws the desktop. Used
// under the tree's lock.
class FileViewLocations {
public:
  // The desktop and the home folder are asked on any thread.
  FileViewLocations(BusConnection& session,
                    std::function<std::optional<std::string>()> desktopFolder,
                    std::function<std::optional<std::string>()> homeFolder)
      : session_(session), desktopFolder_(std::move(desktopFolder)),
        homeFolder_(std::move(homeFolder)) {}

  // The folder that the pane around `from` shows.
  std::optional<Url> paneFolder(const Call& c, const Ref& from, const Window& window);
  // The location of the file item that the element stands for; none when it is no item of
  // a file view.
  std::optional<Url> itemURL(const Call& c, const Ref& ref, const Window& window);
  // The name of the file view around the element ("Icon view") when it exposes no items, as
  // Thunar's icon and compact views do; none otherwise.
  std::optional<std::string> emptyView(const Call& c, const Ref& ref);
  // The entries found are of a bus that is gone.
  void forget() {
    kinds_.clear();
    entries_.clear();
    ancestors_.clear();
    buttonGroups_.clear();
    searches_.clear();
  }

private:
  std::optional<Url> entryFolder(const Call& c, const Ref& from, const Window& window);
  std::optional<Url> buttonsFolder(const Call& c, const Ref& group);
  std::optional<std::map<std::string, std::vector<std::string>>>
  openLocations(const Call& c, const Window& window);
  std::optional<Url> managerFolder(const Call& c, const Window& window);
  std::optional<Url> titleFolder(const Call& c, const Window& window);
  std::optional<Url> inFolder(const Call& c, const Ref& view, const Window& window,
                              std::string_view item);

  // What an element is, which does not change while it lives: its role, and for a table
  // whether it has the table interface (Qt ends the program asked for one it lacks).
  struct Kind {
    std::string role;
    bool table = false;
  };
  const Kind& kindOf(const Call& c, const Ref& ref);

  BusConnection& session_;
  std::map<Ref, Kind> kinds_; // of the containers of the cells met
  Kind unsure_;               // of one that the deadline cut short
  const std::function<std::optional<std::string>()> desktopFolder_;
  const std::function<std::optional<std::string>()> homeFolder_; // what a location's "~" names
  // A container, and the location entry (false) or row of path buttons (true) found inside it.
  std::map<Ref, std::pair<Ref, bool>> entries_;
  std::map<Ref, std::vector<Ref>> ancestors_; // a view's, up to its window's frame
  // A search of a container's subtree that its deadline cut short: what is left to visit, the
  // groups of buttons read, the parts of tool bars met, and the buttons that spell a folder.
  struct Search {
    std::deque<Ref> queue;
    std::set<Ref> groups;
    std::set<Ref> toolbarParts;
    std::optional<std::pair<Ref, Url>> buttons;
  };
  std::map<Ref, Search> searches_;
  // A group of path buttons: its parts, and which of them are buttons.
  std::map<Ref, std::pair<std::vector<Ref>, std::vector<bool>>> buttonGroups_;
};

} // namespace tallowmere::atspi
