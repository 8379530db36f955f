#include "tests/x/item_scan.h"

#include "platform/url.h"

#include <algorithm>
#include <variant>

namespace tallowmere::testing {

std::map<std::string, std::pair<int, int>> items(ElementTree& tree, const ShownWindow& window,
                                                 const std::vector<std::string>& wanted,
                                                 double until, bool first) {
  constexpr int step = 16;
  std::map<std::string, std::pair<int, int>> found;
  const Element whole = tree.systemWide();
  tree.setDeadline(whole, until);
  for (int y = window.y + 8;
       y < window.y + window.height && found.size() < wanted.size() && tree.clock() < until;
       y += step) {
    std::map<std::string, std::pair<int, int>> runs; // first and last x on this line
    for (int x = window.x + 8; x < window.x + window.width && tree.clock() < until; x += step) {
      const auto hit = tree.elementAt(whole, static_cast<float>(x), static_cast<float>(y));
      if (!hit.element) continue;
      const auto url = tree.attribute(hit.element, Attribute::url);
      const auto* location = url ? std::get_if<Url>(&*url) : nullptr;
      if (location == nullptr || found.contains(location->path()) ||
          std::find(wanted.begin(), wanted.end(), location->path()) == wanted.end())
        continue;
      auto [run, fresh] = runs.try_emplace(location->path(), x, x);
      if (!fresh && run->second.second == x - step) run->second.second = x;
    }
    for (const auto& [path, run] : runs)
      found[path] = {first ? run.first : (run.first + run.second) / 2, y};
  }
  return found;
}

} // namespace tallowmere::testing
