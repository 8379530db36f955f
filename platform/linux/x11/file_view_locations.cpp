#include "platform/linux/x11/file_view_locations.h"

#include "platform/linux/folder_location.h"

#include <sys/stat.h>

#include <algorithm>
#include <deque>
#include <initializer_list>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tallowmere::atspi {
namespace {

constexpr const char* fileManagerName = "org.freedesktop.FileManager1";

// AtspiStateType, AtspiRelationType and AtspiRole values, fixed by the protocol.
constexpr unsigned checkedState = 4;
constexpr unsigned editableState = 7;
constexpr unsigned pressedState = 20;
constexpr unsigned showingState = 25;
constexpr std::uint32_t labelledBy = 2;
constexpr std::uint32_t nodeChildOf = 7;
constexpr std::uint32_t pushButtonRole = 43;
constexpr std::uint32_t textRole = 61;
constexpr std::uint32_t toggleButtonRole = 62;
constexpr std::uint32_t entryRole = 79;

constexpr std::size_t ancestorLimit = 24;
// How many views' ancestors, and groups of buttons, are kept at most.
constexpr std::size_t ancestorsKept = 256;
constexpr std::size_t groupsKept = 256;
constexpr std::size_t searchesKept = 64;
// How many editable texts one ancestor's search reads at most.
constexpr std::int32_t entryMatchLimit = 16;
constexpr int folderDepthLimit = 32;
// How far above an element the view it lies in is looked for.
constexpr int viewLimit = 4;

// The name a cell shows: its own, else that of its first named part (icon and text).
std::string cellName(const Call& c, const Ref& cell) {
  std::string own = name(c, cell);
  if (!own.empty()) return own;
  for (const auto& part : children(c, cell, 4)) {
    own = name(c, part);
    if (!own.empty()) return own;
  }
  return {};
}

// The elements inside ref of every one of the states and any one of the roles, in the tree's
// order, through its Collection interface; none when it has none or does not answer.
std::optional<std::vector<Ref>> matches(const Call& c, const Ref& ref,
                                        std::initializer_list<std::uint32_t> stateSet,
                                        std::initializer_list<std::uint32_t> roleSet) {
  const auto bits = [](std::initializer_list<std::uint32_t> numbers, std::size_t words) {
    std::vector<std::int32_t> set(words, 0);
    for (const auto number : numbers)
      set[number / 32] |= static_cast<std::int32_t>(1u << (number % 32));
    return set;
  };
  const auto array = [](const std::vector<std::int32_t>& values) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("ai"));
    for (const auto value : values)
      g_variant_builder_add(&builder, "i", value);
    return g_variant_builder_end(&builder);
  };
  constexpr std::int32_t matchAll = 1;
  constexpr std::int32_t matchAny = 2;
  constexpr std::uint32_t canonicalOrder = 1;
  GVariantBuilder attributes;
  g_variant_builder_init(&attributes, G_VARIANT_TYPE("a{ss}"));
  GVariantBuilder interfaces;
  g_variant_builder_init(&interfaces, G_VARIANT_TYPE("as"));
  GVariant* rule =
      g_variant_new("(@aii@a{ss}i@aii@asib)", array(bits(stateSet, 2)), matchAll,
                    g_variant_builder_end(&attributes), matchAll, array(bits(roleSet, 4)), matchAny,
                    g_variant_builder_end(&interfaces), matchAll, FALSE);
  const Variant reply = c.invoke(
      ref, "org.a11y.atspi.Collection", "GetMatches",
      g_variant_new("(@(aiia{ss}iaiiasib)uib)", rule, canonicalOrder, entryMatchLimit, TRUE),
      "(a(so))");
  if (!reply) return std::nullopt;
  Variant list(g_variant_get_child_value(reply.get(), 0));
  std::vector<Ref> found;
  for (gsize i = 0; i < g_variant_n_children(list.get()); ++i) {
    Variant pair(g_variant_get_child_value(list.get(), i));
    if (auto match = refFrom(pair.get())) found.push_back(std::move(*match));
  }
  return found;
}

// Qt 5 ends the program that is asked a property of an interface its element lacks.
bool implements(const Call& c, const Ref& ref, std::string_view interface) {
  const Variant reply = c.invoke(ref, accessibleInterface, "GetInterfaces", nullptr, "(as)");
  if (!reply) return false;
  Variant list(g_variant_get_child_value(reply.get(), 0));
  for (gsize i = 0; i < g_variant_n_children(list.get()); ++i) {
    const gchar* each = nullptr;
    g_variant_get_child(list.get(), i, "&s", &each);
    if (interface == each) return true;
  }
  return false;
}

std::optional<std::int32_t> columns(const Call& c, const Ref& table, bool hasTable) {
  if (!hasTable) return std::nullopt;
  const Variant count = property(c, table, "org.a11y.atspi.Table", "NColumns");
  if (!count || !g_variant_is_of_type(count.get(), G_VARIANT_TYPE_INT32)) return std::nullopt;
  return g_variant_get_int32(count.get());
}

// A table of files: the sidebars beside one have a single column and no name, and cells with
// text, where Qt's single column of files has cells with names only; a GTK 4 grid has no table
// interface at all.
bool isFileTable(const Call& c, const Ref& table, const std::string& role, bool hasTable,
                 bool namedCells) {
  if (role != "table" && role != "tree table") return false;
  if (namedCells) return true;
  const auto count = columns(c, table, hasTable);
  return !count || *count >= 2 || namedCells || !name(c, table).empty();
}

// The name of an item's row in a GTK 4 column view: that of the widget the row is labelled
// by, else of its first cell's content.
std::string rowName(const Call& c, const Ref& row) {
  for (const auto& label : related(c, row, labelledBy)) {
    std::string named = name(c, label);
    if (!named.empty()) return named;
  }
  const auto cells = children(c, row, 1);
  if (cells.empty()) return {};
  const auto content = children(c, cells.front(), 1);
  return content.empty() ? std::string() : name(c, content.front());
}

} // namespace

// The folder that a row of path buttons spells, as the path bars and breadcrumbs of GTK and Qt
// show it: the buttons shown, up to the last checked one where one is, from "/" or the home
// folder ("~", "Home") down, each name a folder on disk inside the one before.
std::optional<Url> FileViewLocations::buttonsFolder(const Call& c, const Ref& group) {
  std::vector<std::string> names;
  std::size_t current = 0;
  const auto parts = children(c, group, scanLimit);
  // The group's parts are what they were: their buttons are those of the last time, though
  // their names and states change as the folder does.
  if (buttonGroups_.size() >= groupsKept) buttonGroups_.clear();
  auto& known = buttonGroups_[group];
  if (known.first != parts) {
    known.second.clear();
    for (const auto& part : parts) {
      if (c.expired()) {
        buttonGroups_.erase(group);
        return std::nullopt;
      }
      const auto role = atspiRole(c, part);
      known.second.push_back(role == "push button" || role == "toggle button");
    }
    known.first = parts;
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (c.expired()) return std::nullopt;
    if (!known.second[i]) continue;
    const auto& child = parts[i];
    const auto bits = states(c, child);
    if (!has(bits, showingState)) continue;
    std::string named = name(c, child);
    if (named.empty()) continue;
    names.push_back(std::move(named));
    if (has(bits, checkedState) || has(bits, pressedState)) current = names.size();
  }
  if (current > 0) names.resize(current);
  if (names.size() < 2) return std::nullopt;
  std::string path;
  if (names.front() == "/") {
    path = "/";
  } else if (names.front() == "~" || names.front() == "Home") {
    const auto home = homeFolder_ ? homeFolder_() : std::nullopt;
    if (!home || !home->starts_with('/')) return std::nullopt;
    path = *home;
  } else {
    return std::nullopt;
  }
  const auto isFolder = [](const std::string& p) {
    struct stat st {};
    return p.find('\0') == std::string::npos && ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  };
  if (!isFolder(path)) return std::nullopt;
  for (std::size_t i = 1; i < names.size(); ++i) {
    const auto& each = names[i];
    if (each.find('/') != std::string::npos || each == "." || each == ".." ||
        each.find('\0') != std::string::npos)
      return std::nullopt;
    if (!path.ends_with('/')) path += '/';
    path += each;
    if (!isFolder(path)) return std::nullopt;
  }
  try {
    return Url::file(path, true);
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
}

// The location nearest to the element: a location entry, else a row of path buttons, searched
// in each ancestor up to the window's frame, outside the branch already searched, so that each
// pane of a split window finds its own. The search goes as deep as the resolution's deadline
// allows; what it finds is kept for the next time.
std::optional<Url> FileViewLocations::entryFolder(const Call& c, const Ref& from,
                                                  const Window& window) {
  const auto home = homeFolder_ ? homeFolder_() : std::nullopt;
  const std::string_view homeFolder = home ? std::string_view(*home) : "";
  const auto entryText = [&](const Ref& ref) -> std::optional<Url> {
    if (const auto shown = text(c, ref); shown && namesLocation(*shown))
      return folderFromLocation(*shown, homeFolder);
    return std::nullopt;
  };
  // The ancestors up to the frame, a call each, where one search in one of them may cost
  // hundreds; the nearest that held a location the last time is asked first.
  // A view keeps its place in the window: its ancestors are read once.
  std::vector<Ref> ancestors;
  if (const auto known = ancestors_.find(from); known != ancestors_.end()) {
    ancestors = known->second;
  } else {
    bool whole = true;
    for (Ref below = from; ancestors.size() < ancestorLimit && below != window.frame;) {
      auto above = parent(c, below);
      if (c.expired()) whole = false;
      if (!above || above->path == rootPath || c.expired()) break;
      ancestors.push_back(*above);
      below = std::move(*above);
    }
    if (ancestors_.size() >= ancestorsKept) ancestors_.clear();
    if (whole) ancestors_[from] = ancestors;
  }
  // Qt's item views do not name their parent (Dolphin's): the rest is the window's own subtree,
  // of which only what is shown is searched, since Qt's calls are slow and its location field
  // is hidden and empty beside its buttons.
  bool shownOnly = false;
  if ((ancestors.empty() || ancestors.back() != window.frame) && !c.expired() &&
      std::find(ancestors.begin(), ancestors.end(), window.frame) == ancestors.end()) {
    ancestors.push_back(window.frame);
    shownOnly = true;
  }
  for (const auto& above : ancestors) {
    const auto cached = entries_.find(above);
    if (cached == entries_.end()) continue;
    const auto& [ref, buttons] = cached->second;
    if (auto folder = buttons ? buttonsFolder(c, ref) : entryText(ref)) return folder;
    entries_.erase(cached);
    break;
  }
  std::vector<Ref> searched; // by the toolkit's own search, for entries only
  Ref below = from;
  for (std::size_t up = 0; up < ancestors.size() && !c.expired(); ++up) {
    const std::optional<Ref> above = ancestors[up];
    // The toolkit finds the editable texts below an ancestor in one call, where a walk takes
    // hundreds (GTK 2 and 3 answer it; GTK 4 and others fall back to the walk).
    if (const auto matched = matches(c, *above, {editableState}, {textRole, entryRole})) {
      for (const auto& ref : *matched) {
        if (auto folder = entryText(ref)) {
          entries_[*above] = {ref, false};
          return folder;
        }
      }
      searched.push_back(*above);
      below = *above;
      continue;
    }
    // A search that the deadline cut short goes on where it stopped: on a slow or busy
    // desktop each pause gets further, where starting again would never get there.
    if (searches_.size() >= searchesKept) searches_.clear();
    const bool resumed = searches_.contains(*above);
    Search& search = searches_[*above];
    auto& [queue, groups, toolbarParts, buttons] = search;
    if (!resumed)
      for (auto& child : children(c, *above, scanLimit))
        if (child != below) queue.push_back(std::move(child));
    while (!queue.empty() && !c.expired()) {
      Ref ref = queue.front();
      queue.pop_front();
      // What the deadline cut short is asked again the next time.
      struct Again {
        const Call& c;
        std::deque<Ref>& queue;
        Ref ref;
        bool armed = true;
        ~Again() {
          if (armed && c.expired()) queue.push_front(std::move(ref));
        }
      } again{c, queue, ref};
      const auto role = atspiRole(c, ref);
      if (role == "text" || role == "entry") {
        // The nearest location decides, when it is no local folder too ("trash:///"): a
        // farther one is another pane's.
        if (has(states(c, ref), editableState)) {
          if (const auto shown = text(c, ref); shown && namesLocation(*shown)) {
            entries_[*above] = {ref, false};
            const Ref container = *above;
            again.armed = false;
            searches_.erase(container); // `search` is gone with it
            return folderFromLocation(*shown, homeFolder);
          }
        }
        continue;
      }
      if (role == "push button" || role == "toggle button") {
        if (buttons) continue;
        const auto group = parent(c, ref);
        if (!group || !groups.insert(*group).second) continue;
        if (auto folder = buttonsFolder(c, *group)) {
          if (shownOnly) {
            entries_[*above] = {*group, true};
            const Ref container = *above;
            again.armed = false;
            searches_.erase(container);
            return folder;
          }
          buttons.emplace(*group, std::move(*folder));
        }
        continue;
      }
      if (shownOnly && above == window.frame && !has(states(c, ref), showingState)) continue;
      auto inside = children(c, ref, scanLimit);
      // The location is kept in a tool bar, where there is one: its parts come first.
      if (role == "tool bar" || toolbarParts.contains(ref)) {
        toolbarParts.insert(inside.begin(), inside.end());
        queue.insert(queue.begin(), std::make_move_iterator(inside.begin()),
                     std::make_move_iterator(inside.end()));
      } else {
        queue.insert(queue.end(), std::make_move_iterator(inside.begin()),
                     std::make_move_iterator(inside.end()));
      }
    }
    if (c.expired()) return std::nullopt;
    // An entry beside the buttons, though farther down, says more: the buttons may be scrolled.
    const auto found = std::move(buttons);
    searches_.erase(*above);
    if (found) {
      entries_[*above] = {found->first, true};
      return found->second;
    }
    below = *above;
  }
  // No entry names a location: a path bar's buttons may (Nemo's, GTK 3 Nautilus's), the
  // nearest first. Asked only now, since a toolkit's search for buttons is the longer one.
  std::set<Ref> groups;
  for (const auto& above : searched) {
    for (const auto& button : matches(c, above, {showingState}, {pushButtonRole, toggleButtonRole})
                                  .value_or(std::vector<Ref>{})) {
      if (c.expired()) return std::nullopt;
      const auto group = parent(c, button);
      if (!group || !groups.insert(*group).second) continue;
      if (auto folder = buttonsFolder(c, *group)) {
        entries_[above] = {*group, true};
        return folder;
      }
    }
  }
  return std::nullopt;
}

// The locations of the tabs of each window that the window's process lists on the session bus
// as the file manager, by the windows' object paths; none when it is not the file manager.
std::optional<std::map<std::string, std::vector<std::string>>>
FileViewLocations::openLocations(const Call& c, const Window& window) {
  GDBusConnection* s = session_.get();
  // Only the window's own process may speak for it.
  if (ownerPid(c, s, fileManagerName) != window.pid) return std::nullopt;
  const Variant reply = c.invoke(
      s, fileManagerName, "/org/freedesktop/FileManager1", "org.freedesktop.DBus.Properties", "Get",
      g_variant_new("(ss)", fileManagerName, "OpenWindowsWithLocations"), "(v)");
  if (!reply) return std::nullopt;
  Variant value(g_variant_get_child_value(reply.get(), 0));
  Variant map(g_variant_get_variant(value.get()));
  if (!g_variant_is_of_type(map.get(), G_VARIANT_TYPE("a{sas}"))) return std::nullopt;
  std::map<std::string, std::vector<std::string>> windows;
  GVariantIter entries;
  g_variant_iter_init(&entries, map.get());
  const gchar* path = nullptr;
  GVariantIter* locations = nullptr;
  while (g_variant_iter_next(&entries, "{&sas}", &path, &locations)) {
    auto& listed = windows[path];
    const gchar* location = nullptr;
    while (g_variant_iter_next(locations, "&s", &location))
      listed.emplace_back(location);
    g_variant_iter_free(locations);
  }
  return windows;
}

// The folder that the window's file manager lists for it on the session bus.
std::optional<Url> FileViewLocations::managerFolder(const Call& c, const Window& window) {
  if (window.objectPath.empty()) return std::nullopt;
  const auto windows = openLocations(c, window);
  if (!windows) return std::nullopt;
  const auto listed = windows->find(window.objectPath);
  if (listed == windows->end()) return std::nullopt;
  return shownFolder(listed->second, window.title);
}

// The last resort: the folder that the window's title names ("road — Dolphin"), when exactly
// one folder of that name is open in the window's process; a name alone is no place, and a
// wrong folder is worse than none.
std::optional<Url> FileViewLocations::titleFolder(const Call& c, const Window& window) {
  std::string_view named = window.title;
  for (const std::string_view dash : {" \u2014 ", " \u2013 ", " - "}) {
    if (const auto at = named.rfind(dash); at != std::string_view::npos) {
      named = named.substr(0, at);
      break;
    }
  }
  // A window that the file manager lists by its path has its own word there, or none.
  if (named.empty() || !window.objectPath.empty()) return std::nullopt;
  const auto windows = openLocations(c, window);
  if (!windows) return std::nullopt;
  std::optional<Url> found;
  for (const auto& [path, locations] : *windows) {
    for (const auto& location : locations) {
      const auto folder = folderFromLocation(location, "");
      if (!folder || folder->lastPathComponent() != named) continue;
      if (found && found->standardizedFileURL().path() != folder->standardizedFileURL().path())
        return std::nullopt;
      found = folder;
    }
  }
  return found;
}

// The file manager's own word first: it is two calls, where the search for an entry may
// be a few hundred.
std::optional<Url> FileViewLocations::paneFolder(const Call& c, const Ref& from,
                                                 const Window& window) {
  if (auto folder = managerFolder(c, window)) return folder;
  if (!window.desktop) {
    if (auto folder = entryFolder(c, from, window)) return folder;
    if (c.expired()) return std::nullopt;
    return titleFolder(c, window);
  }
  // The desktop's icons (Caja draws them) stand for the desktop folder's items.
  if (!desktopFolder_) return std::nullopt;
  const auto path = desktopFolder_();
  if (!path || !path->starts_with('/')) return std::nullopt;
  try {
    return Url::file(*path, true);
  } catch (const std::invalid_argument&) {
    return std::nullopt; // read from a file, it may hold a NUL, and then it names no folder
  }
}

std::optional<Url> FileViewLocations::inFolder(const Call& c, const Ref& view, const Window& window,
                                               std::string_view item) {
  const auto folder = paneFolder(c, view, window);
  if (!folder) return std::nullopt;
  return itemLocation(*folder, item);
}

const FileViewLocations::Kind& FileViewLocations::kindOf(const Call& c, const Ref& ref) {
  constexpr std::size_t kindsKept = 256;
  if (const auto known = kinds_.find(ref); known != kinds_.end()) return known->second;
  Kind kind{atspiRole(c, ref).value_or(""), false};
  if (kind.role == "table" || kind.role == "tree table")
    kind.table = implements(c, ref, "org.a11y.atspi.Table");
  // An unanswered call is no answer: asked again the next time.
  if (c.expired()) {
    unsure_ = kind;
    return unsure_;
  }
  if (kinds_.size() >= kindsKept) kinds_.clear();
  return kinds_.emplace(ref, std::move(kind)).first->second;
}

std::optional<std::string> FileViewLocations::emptyView(const Call& c, const Ref& ref) {
  std::optional<Ref> current = ref;
  for (int up = 0; current && up < viewLimit && !c.expired(); ++up) {
    if (atspiRole(c, *current) == "directory pane") {
      // Its parts (the view's canvas, its scroll bars) hold nothing.
      for (const auto& part : children(c, *current, scanLimit))
        if (!children(c, part, 1).empty()) return std::nullopt;
      std::string named = name(c, *current);
      if (named.empty() || c.expired()) return std::nullopt;
      return named;
    }
    current = parent(c, *current);
  }
  return std::nullopt;
}

std::optional<Url> FileViewLocations::itemURL(const Call& c, const Ref& ref, const Window& window) {
  const auto role = atspiRole(c, ref);
  if (role == "icon") {
    // An icon view: GTK 3 names its icons, GTK 2 gives their names as text.
    const auto view = parent(c, ref);
    if (!view || atspiRole(c, *view) != "layered pane") return std::nullopt;
    std::string item = name(c, ref);
    if (item.empty()) item = text(c, ref).value_or("");
    return inFolder(c, *view, window, item);
  }
  if (role == "table row") {
    const auto list = parent(c, ref);
    if (!list || atspiRole(c, *list) != "list") return std::nullopt;
    return inFolder(c, *list, window, rowName(c, ref));
  }
  if (role != "table cell") return std::nullopt;

  Ref cell = ref;
  auto table = parent(c, cell);
  bool inner = false;
  const Kind* kind = table ? &kindOf(c, *table) : nullptr;
  if (kind && kind->role == "table cell") {
    inner = true;
    cell = *table;
    table = parent(c, cell);
    kind = table ? &kindOf(c, *table) : nullptr;
  }
  if (!table || !kind) return std::nullopt;
  // Qt's item views name each item's cell after it and give it no text; their tables may
  // answer for no row (Dolphin's icons).
  const std::string cellNamed = inner || text(c, cell) ? std::string() : name(c, cell);
  const bool namedOnly = !cellNamed.empty();
  if (!isFileTable(c, *table, kind->role, kind->table, namedOnly)) return std::nullopt;
  const auto byName = [&] { return inFolder(c, *table, window, cellNamed); };
  // In a single column such a cell is its item, whatever row the table gives it.
  if (namedOnly && columns(c, *table, kind->table) == 1) return byName();
  const auto index = integer(c, cell, accessibleInterface, "GetIndexInParent", nullptr);
  if (!index) return namedOnly ? byName() : std::nullopt;
  const auto row =
      integer(c, *table, "org.a11y.atspi.Table", "GetRowAtIndex", g_variant_new("(i)", *index));
  if (!row) {
    // A GTK 4 grid: each item's cell holds one named after the item.
    if (!inner) return namedOnly ? byName() : std::nullopt;
    return inFolder(c, *table, window, name(c, ref));
  }
  if (*row < 0) return namedOnly ? byName() : std::nullopt;
  auto current = cellAt(c, *table, *row, 0);
  if (!current) return namedOnly ? byName() : std::nullopt;

  // An item of an expanded folder is a node child of that folder's cell.
  std::deque<std::string> names{cellName(c, *current)};
  for (int depth = 0;; ++depth) {
    const auto up = related(c, *current, nodeChildOf);
    if (up.empty() || up.front() == *table) break;
    if (depth == folderDepthLimit) return std::nullopt;
    current = up.front();
    names.push_front(cellName(c, *current));
  }
  auto location = paneFolder(c, *table, window);
  for (const auto& each : names) {
    if (!location) break;
    location = itemLocation(*location, each);
  }
  return location;
}

} // namespace tallowmere::atspi
