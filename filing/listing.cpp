#include "filing/listing.h"

#include "platform/hidden_names.h"
#include "platform/text.h"

#include <future>
#include <string_view>
#include <unordered_set>

namespace tallowmere {
namespace {

// Puts urls into the given order in place: urls[i] becomes the former urls[order[i]].
void arrange(std::vector<Url>& urls, const std::vector<std::size_t>& order) {
  std::vector<bool> placed(urls.size());
  for (std::size_t start = 0; start < urls.size(); ++start) {
    if (placed[start]) continue;
    Url held = std::move(urls[start]);
    std::size_t at = start;
    for (;;) {
      placed[at] = true;
      const std::size_t from = order[at];
      if (from == start) break;
      urls[at] = std::move(urls[from]);
      at = from;
    }
    urls[at] = std::move(held);
  }
}

// One group of entries, sorted. The collation and the making of the locations are the two
// costly parts of a big folder; they run side by side.
std::vector<Url> sorted(const Url& folder, const std::vector<std::string_view>& names,
                        bool directories) {
  constexpr std::size_t sideBySide = 8192;
  auto order = names.size() < sideBySide
                   ? std::async(std::launch::deferred, [&] { return browserOrder(names); })
                   : std::async(std::launch::async, [&] { return browserOrder(names); });
  std::vector<Url> urls;
  urls.reserve(names.size());
  for (const auto name : names)
    urls.push_back(folder.appendingName(name, directories));
  arrange(urls, order.get());
  return urls;
}

} // namespace

Listing Listing::read(FileSystem& fs, const Url& folder) {
  const auto entries = fs.list(folder.path());
  std::unordered_set<std::string> hidden;
  for (const auto& entry : entries) {
    if (entry.name == ".hidden" && entry.kind != DirectoryEntry::Kind::directory) {
      hidden = hiddenNames(fs, folder);
      break;
    }
  }

  std::vector<std::string_view> folders;
  std::vector<std::string_view> files;
  for (const auto& entry : entries) {
    if (entry.name.front() == '.' || (!hidden.empty() && hidden.contains(entry.name))) continue;
    auto kind = entry.kind;
    if (kind == DirectoryEntry::Kind::unknown) {
      try {
        const auto type = fs.status(folder.appendingFile(entry.name).path()).kind();
        kind = type == FileStatus::directory ? DirectoryEntry::Kind::directory
               : type == FileStatus::regular ? DirectoryEntry::Kind::regular
                                             : DirectoryEntry::Kind::other;
      } catch (const std::system_error&) {
        continue;
      }
    }
    if (kind == DirectoryEntry::Kind::directory)
      folders.push_back(entry.name);
    else if (kind == DirectoryEntry::Kind::regular)
      files.push_back(entry.name);
  }
  return Listing{sorted(folder, folders, true), sorted(folder, files, false)};
}

} // namespace tallowmere
