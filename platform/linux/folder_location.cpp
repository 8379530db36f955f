#include "platform/linux/folder_location.h"

#include <stdexcept>
#include <string>

namespace tallowmere {
namespace {

bool oneName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

} // namespace

std::optional<Url> folderFromLocation(std::string_view text, std::string_view home) {
  if (text.empty() || text.find_first_of(std::string_view("\0\n\r", 3)) != std::string_view::npos)
    return std::nullopt;
  if (text.starts_with("file:")) {
    const auto url = Url::dragged(text);
    if (!url) return std::nullopt;
    return Url::file(url->path(), true);
  }
  try {
    if (text.starts_with('/')) return Url::file(std::string(text), true);
    if ((text == "~" || text.starts_with("~/")) && home.starts_with('/'))
      return Url::file(std::string(home) + std::string(text.substr(1)), true);
  } catch (const std::invalid_argument&) {
    // A home that holds a NUL names no folder.
  }
  return std::nullopt;
}

bool namesLocation(std::string_view text) {
  if (text.starts_with('/') || text.starts_with('~') || text.starts_with("file:")) return true;
  const auto scheme = text.find("://");
  return scheme != std::string_view::npos && scheme > 0 &&
         text.substr(0, scheme).find_first_of(" \t/") == std::string_view::npos;
}

std::optional<Url> shownFolder(const std::vector<std::string>& locations, std::string_view title) {
  std::optional<Url> shown;
  for (const auto& location : locations) {
    auto folder = folderFromLocation(location, "");
    if (!folder) continue;
    if (locations.size() == 1) return folder;
    if (title.empty() || folder->lastPathComponent() != title) continue;
    if (shown) return std::nullopt;
    shown = std::move(folder);
  }
  return shown;
}

std::optional<Url> itemLocation(const Url& folder, std::string_view name) {
  if (!oneName(name)) return std::nullopt;
  return folder.appendingName(name, false);
}

} // namespace tallowmere
