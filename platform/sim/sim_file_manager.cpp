#include "platform/sim/sim_file_manager.h"

#include "platform/hidden_names.h"
#include "platform/text.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_set>

namespace tallowmere {
namespace {

Point middle(const Rect& r) {
  return {r.midX(), r.midY()};
}

} // namespace

SimFileManager::SimFileManager(SimDesktop& desktop, SimElementTree& tree, FileSystem& fs,
                               Application application, const Url& folder, Rect window, Style style)
    : desktop_(desktop), fs_(fs), application_(std::move(application)),
      applicationElement_(tree.application(application_.pid, application_.identifier)),
      window_(window), style_(style), folder_(folder) {
  show(folder);
  activate();
}

void SimFileManager::activate() {
  desktop_.setFrontmost(application_);
}

void SimFileManager::show(const Url& folder) {
  show(folder, style_);
}

void SimFileManager::show(const Url& folder, Style style) {
  const auto screens = desktop_.screens();
  if (screens.empty()) throw std::logic_error("SimFileManager: the desktop has no screen");
  const auto entries = read(folder);

  primary_ = screens.front().frame;
  style_ = style;
  folder_ = folder;
  items_.clear();
  if (windowElement_ != nullptr) windowElement_->close();
  auto& window = applicationElement_.add(Role::window, accessible(window_));
  window.set(Attribute::document, folder.text()).set(Attribute::title, folder.lastPathComponent());
  windowElement_ = &window;
  if (style == Style::icons) {
    layOutIcons(window.add(Role::scrollArea, accessible(content())), entries, folder);
  } else {
    auto& area = window.add(Role::scrollArea, accessible(content()));
    layOutList(area.add(Role::outline, accessible(content())), entries, folder);
  }
}

std::vector<SimFileManager::Entry> SimFileManager::read(const Url& folder) const {
  const auto listed = fs_.list(folder.path());
  std::unordered_set<std::string> hidden;
  if (std::any_of(listed.begin(), listed.end(), [](const auto& e) { return e.name == ".hidden"; }))
    hidden = hiddenNames(fs_, folder);

  std::vector<Entry> entries;
  for (const auto& entry : listed) {
    if (entry.name.empty() || entry.name.front() == '.' || hidden.contains(entry.name)) continue;
    bool isFolder = entry.kind == DirectoryEntry::Kind::directory;
    if (entry.kind == DirectoryEntry::Kind::unknown) {
      try {
        isFolder = fs_.status(folder.appendingName(entry.name, false).path()).kind() ==
                   FileStatus::directory;
      } catch (const std::system_error&) {
        continue; // gone since the listing
      }
    }
    entries.push_back({entry.name, isFolder});
  }

  std::vector<std::string_view> names;
  names.reserve(entries.size());
  for (const auto& entry : entries)
    names.push_back(entry.name);
  std::vector<Entry> ordered;
  ordered.reserve(entries.size());
  for (const auto index : browserOrder(names))
    ordered.push_back(entries[index]);
  return ordered;
}

Rect SimFileManager::content() const {
  return {window_.origin, {window_.size.width, std::max(0.0, window_.size.height - toolbarHeight)}};
}

Rect SimFileManager::accessible(const Rect& screen) const {
  return {{screen.minX(), primary_.maxY() - screen.maxY()}, screen.size};
}

void SimFileManager::layOutIcons(SimElement& content, const std::vector<Entry>& entries,
                                 const Url& folder) {
  const Rect area = this->content();
  const auto columns = static_cast<std::size_t>(
      std::max(1.0, std::floor((area.size.width - 2 * iconMargin) / iconCell)));
  constexpr double inset = 8;
  constexpr double picture = 64;
  constexpr double label = 18;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    const double left = area.minX() + iconMargin + static_cast<double>(i % columns) * iconCell;
    const double top = area.maxY() - iconMargin - static_cast<double>(i / columns) * iconCell;
    const Rect frame{{left + inset, top - iconCell + inset},
                     {iconCell - 2 * inset, iconCell - 2 * inset}};
    const Rect icon{{left + (iconCell - picture) / 2, top - inset - 2 - picture},
                    {picture, picture}};
    const Rect caption{{frame.minX(), frame.minY()}, {frame.size.width, label}};

    Item item{entry.name,   folder.appendingName(entry.name, entry.folder),
              entry.folder, std::nullopt,
              std::nullopt, nullptr};
    auto& group = content.add(Role::group);
    group.set(Attribute::url, item.url).set(Attribute::filename, entry.name);
    auto& image = group.add(Role::image);
    auto& text = group.add(Role::staticText).set(Attribute::value, entry.name);
    if (frame.minY() >= area.minY()) {
      group.frame(accessible(frame));
      image.frame(accessible(icon));
      text.frame(accessible(caption));
      item.frame = frame;
      item.icon = icon;
    }
    item.element = &group;
    items_.push_back(std::move(item));
  }
}

void SimFileManager::layOutList(SimElement& outline, const std::vector<Entry>& entries,
                                const Url& folder) {
  const Rect area = content();
  const double nameWidth = std::floor(area.size.width * nameColumn);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto& entry = entries[i];
    const double top = area.maxY() - rowHeight - static_cast<double>(i) * rowHeight;
    const Rect row{{area.minX(), top - rowHeight}, {area.size.width, rowHeight}};
    const Rect nameCell{row.origin, {nameWidth, rowHeight}};
    const Rect dateCell{{row.minX() + nameWidth, row.minY()},
                        {row.size.width - nameWidth, rowHeight}};
    const Rect triangle{{row.minX() + 4, row.minY() + 6}, {12, 12}};
    const Rect icon{{row.minX() + 22, row.minY() + 4}, {16, 16}};
    const Rect name{{row.minX() + 44, row.minY() + 3}, {nameWidth - 48, 18}};
    const Rect date{dateCell.insetBy(4, 3)};

    Item item{entry.name,   folder.appendingName(entry.name, entry.folder),
              entry.folder, std::nullopt,
              std::nullopt, nullptr};
    auto& rowElement = outline.add(Role::row);
    auto& first = rowElement.add(Role::cell);
    SimElement* disclosure = entry.folder ? &first.add(Role::disclosureTriangle) : nullptr;
    auto& image = first.add(Role::image);
    auto& field = first.add(Role::textField);
    field.set(Attribute::url, item.url)
        .set(Attribute::filename, entry.name)
        .set(Attribute::value, entry.name);
    auto& second = rowElement.add(Role::cell);
    auto& modified = second.add(Role::staticText).set(Attribute::value, "Today");
    if (row.minY() >= area.minY()) {
      rowElement.frame(accessible(row));
      first.frame(accessible(nameCell));
      if (disclosure) disclosure->frame(accessible(triangle));
      image.frame(accessible(icon));
      field.frame(accessible(name));
      second.frame(accessible(dateCell));
      modified.frame(accessible(date));
      item.frame = row;
      item.icon = icon;
    }
    item.element = &field;
    items_.push_back(std::move(item));
  }
}

const SimFileManager::Item& SimFileManager::item(const std::string& name) const {
  const auto found =
      std::find_if(items_.begin(), items_.end(), [&](const Item& i) { return i.name == name; });
  if (found == items_.end())
    throw std::invalid_argument("SimFileManager: no item \"" + name + "\" in " + folder_.path());
  return *found;
}

Point SimFileManager::centre(const std::string& name) const {
  const auto& found = item(name);
  if (!found.icon) throw std::invalid_argument("SimFileManager: \"" + name + "\" is out of view");
  return middle(*found.icon);
}

const SimFileManager::Item* SimFileManager::itemAt(Point screen) const {
  for (const auto& item : items_) {
    if (item.frame && item.frame->contains(screen)) return &item;
  }
  return nullptr;
}

} // namespace tallowmere
