#include "platform/linux/x11/file_view_locations.h"

#include "platform/linux/folder_location.h"

#include <deque>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tallowmere::atspi {
namespace {

constexpr const char* fileManagerName = "org.freedesktop.FileManager1";

// AtspiStateType, AtspiRelationType and AtspiRole values, fixed by the protocol.
constexpr unsigned editableState = 7;
constexpr std::uint32_t labelledBy = 2;
constexpr std::uint32_t nodeChildOf = 7;
constexpr std::uint32_t textRole = 61;
constexpr std::uint32_t entryRole = 79;

constexpr int ancestorLimit = 24;
constexpr int entrySearchBudget = 200;
// How many editable texts one ancestor's search reads at most.
constexpr std::int32_t entryMatchLimit = 16;
constexpr int entrySearchDepth = 5;
constexpr int folderDepthLimit = 32;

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

// The editable texts and entries inside ref, in the tree's order, through its Collection
// interface; none when it has none or does not answer.
std::optional<std::vector<Ref>> editableTexts(const Call& c, const Ref& ref) {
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
  GVariant* rule = g_variant_new("(@aii@a{ss}i@aii@asib)", array(bits({editableState}, 2)),
                                 matchAll, g_variant_builder_end(&attributes), matchAll,
                                 array(bits({textRole, entryRole}, 4)), matchAny,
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

std::optional<std::int32_t> columns(const Call& c, const Ref& table) {
  const Variant count = property(c, table, "org.a11y.atspi.Table", "NColumns");
  if (!count || !g_variant_is_of_type(count.get(), G_VARIANT_TYPE_INT32)) return std::nullopt;
  return g_variant_get_int32(count.get());
}

// A table of files: the sidebars beside one have a single column and no name; a GTK 4 grid
// has no table interface at all.
bool isFileTable(const Call& c, const Ref& table) {
  const auto role = atspiRole(c, table);
  if (role != "table" && role != "tree table") return false;
  const auto count = columns(c, table);
  return !count || *count >= 2 || !name(c, table).empty();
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

// The location entry nearest to the element: searched in each ancestor, outside the branch
// already searched, so that each pane of a split window finds its own.
std::optional<Url> FileViewLocations::entryFolder(const Call& c, const Ref& from) {
  const auto home = homeFolder_ ? homeFolder_() : std::nullopt;
  const std::string_view homeFolder = home ? std::string_view(*home) : "";
  Ref below = from;
  int budget = entrySearchBudget;
  for (int up = 0; up < ancestorLimit && !c.expired(); ++up) {
    const auto above = parent(c, below);
    if (!above || above->path == rootPath) return std::nullopt;
    if (const auto cached = entries_.find(*above); cached != entries_.end()) {
      if (const auto shown = text(c, cached->second); shown && namesLocation(*shown))
        return folderFromLocation(*shown, homeFolder);
      entries_.erase(cached);
    }
    // The toolkit finds the editable texts below an ancestor in one call, where a walk takes
    // hundreds (GTK 2 and 3 answer it; GTK 4 and others fall back to the walk).
    if (const auto matched = editableTexts(c, *above)) {
      for (const auto& ref : *matched) {
        if (const auto shown = text(c, ref); shown && namesLocation(*shown)) {
          entries_[*above] = ref;
          return folderFromLocation(*shown, homeFolder);
        }
      }
      below = *above;
      continue;
    }
    std::deque<std::pair<Ref, int>> queue;
    for (auto& child : children(c, *above, scanLimit))
      if (child != below) queue.emplace_back(std::move(child), 1);
    while (!queue.empty() && budget > 0 && !c.expired()) {
      auto [ref, depth] = std::move(queue.front());
      queue.pop_front();
      --budget;
      const auto role = atspiRole(c, ref);
      if ((role == "text" || role == "entry") && has(states(c, ref), editableState)) {
        // The nearest location decides, when it is no local folder too ("trash:///"): a
        // farther one is another pane's.
        if (const auto shown = text(c, ref); shown && namesLocation(*shown)) {
          entries_[*above] = ref;
          return folderFromLocation(*shown, homeFolder);
        }
        continue;
      }
      if (depth < entrySearchDepth)
        for (auto& child : children(c, ref, scanLimit))
          queue.emplace_back(std::move(child), depth + 1);
    }
    below = *above;
  }
  return std::nullopt;
}

// The folder that the window's file manager lists for it on the session bus.
std::optional<Url> FileViewLocations::managerFolder(const Call& c, const Window& window) {
  if (window.objectPath.empty()) return std::nullopt;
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
  GVariant* locations =
      g_variant_lookup_value(map.get(), window.objectPath.c_str(), G_VARIANT_TYPE_STRING_ARRAY);
  if (locations == nullptr) return std::nullopt;
  const Variant owned(locations);
  std::vector<std::string> listed;
  for (gsize i = 0; i < g_variant_n_children(locations); ++i) {
    const gchar* location = nullptr;
    g_variant_get_child(locations, i, "&s", &location);
    listed.emplace_back(location);
  }
  return shownFolder(listed, window.title);
}

// The file manager's own word first: it is two calls, where the search for an entry may
// be a few hundred.
std::optional<Url> FileViewLocations::paneFolder(const Call& c, const Ref& from,
                                                 const Window& window) {
  if (auto folder = managerFolder(c, window)) return folder;
  if (!window.desktop) return entryFolder(c, from);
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
  if (table && atspiRole(c, *table) == "table cell") {
    inner = true;
    cell = *table;
    table = parent(c, cell);
  }
  if (!table || !isFileTable(c, *table)) return std::nullopt;
  const auto index = integer(c, cell, accessibleInterface, "GetIndexInParent", nullptr);
  if (!index) return std::nullopt;
  const auto row =
      integer(c, *table, "org.a11y.atspi.Table", "GetRowAtIndex", g_variant_new("(i)", *index));
  if (!row) {
    // A GTK 4 grid: each item's cell holds one named after the item.
    if (!inner) return std::nullopt;
    return inFolder(c, *table, window, name(c, ref));
  }
  if (*row < 0) return std::nullopt;
  auto current = cellAt(c, *table, *row, 0);
  if (!current) return std::nullopt;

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
