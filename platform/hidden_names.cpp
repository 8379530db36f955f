#include "platform/hidden_names.h"

namespace tallowmere {

std::unordered_set<std::string> hiddenNames(FileSystem& fs, const Url& folder) {
  // Far beyond any hand-kept list; a huge file is not worth reading for it.
  constexpr std::size_t limit = 1 << 20;
  std::unordered_set<std::string> names;
  std::string text;
  try {
    text = fs.read(folder.appendingFile(".hidden").path(), limit);
  } catch (const std::system_error&) {
    return names;
  }
  std::size_t at = 0;
  while (at < text.size()) {
    auto end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    if (end > at) names.emplace(text, at, end - at);
    at = end + 1;
  }
  return names;
}

} // namespace tallowmere
