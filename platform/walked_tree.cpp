#include "platform/walked_tree.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace tallowmere {

std::string WalkedTree::Entry::key() const {
  std::string key;
  key.reserve(keySize());
  key += folder;
  key += '/';
  key += name;
  return key;
}

std::uint32_t WalkedTree::Part::store(std::string_view bytes) {
  // Offsets are 32 bits to keep a record small: 4 GiB of names per thread is far beyond any tree.
  if (names_.size() + bytes.size() > std::numeric_limits<std::uint32_t>::max())
    throw std::length_error("walked tree: names beyond 4 GiB");
  const auto at = static_cast<std::uint32_t>(names_.size());
  names_ += bytes;
  return at;
}

void WalkedTree::Part::beginFolder(std::string_view key) {
  const auto at = store(key);
  folders_.push_back({at, static_cast<std::uint32_t>(key.size()), records_.size(), 0});
}

void WalkedTree::Part::add(std::string_view name, const FileStatus& status) {
  const auto at = store(name);
  records_.push_back({at, static_cast<std::uint32_t>(name.size()), status});
}

void WalkedTree::Part::endFolder() {
  auto& folder = folders_.back();
  const auto first = records_.begin() + static_cast<std::ptrdiff_t>(folder.first);
  const auto byName = [this](const Record& a, const Record& b) {
    return text(a.name, a.size) < text(b.name, b.size);
  };
  std::sort(first, records_.end(), byName);
  // A name listed twice, as a folder changing under the reading may give it, counts once.
  const auto end = std::unique(first, records_.end(), [this](const Record& a, const Record& b) {
    return text(a.name, a.size) == text(b.name, b.size);
  });
  records_.erase(end, records_.end());
  folder.count = records_.size() - folder.first;
}

WalkedTree::WalkedTree(std::vector<Part> parts) : parts_(std::move(parts)) {
  for (std::size_t p = 0; p < parts_.size(); ++p) {
    const auto& folders = parts_[p].folders_;
    for (std::size_t f = 0; f < folders.size(); ++f) {
      if (folders[f].count == 0) continue;
      runs_.push_back({static_cast<std::uint32_t>(p), static_cast<std::uint32_t>(f)});
      size_ += folders[f].count;
    }
  }
  std::sort(runs_.begin(), runs_.end(),
            [this](const Run& a, const Run& b) { return folderKey(a) < folderKey(b); });
}

namespace {

// A key split at its last separator: the folder's key, then the name.
std::pair<std::string_view, std::string_view> split(std::string_view key) {
  const auto slash = key.rfind('/');
  if (slash == std::string_view::npos) return {{}, key};
  return {key.substr(0, slash), key.substr(slash + 1)};
}

} // namespace

WalkedTree WalkedTree::of(const std::vector<TreeEntry>& entries) {
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(), [&entries](std::size_t a, std::size_t b) {
    return split(entries[a].key) < split(entries[b].key);
  });
  Part part;
  part.names_.reserve(std::accumulate(entries.begin(), entries.end(), std::size_t{0},
                                      [](std::size_t sum, const TreeEntry& entry) {
                                        return sum + entry.key.size();
                                      }));
  part.records_.reserve(entries.size());
  std::string_view current;
  for (std::size_t i = 0; i < order.size(); ++i) {
    // The last of a key given twice, as a map of them would keep.
    if (i + 1 < order.size() && entries[order[i]].key == entries[order[i + 1]].key) continue;
    const auto [folder, name] = split(entries[order[i]].key);
    if (part.folders_.empty() || folder != current) {
      if (!part.folders_.empty()) part.endFolder();
      part.beginFolder(folder);
      current = folder;
    }
    part.add(name, entries[order[i]].status);
  }
  if (!part.folders_.empty()) part.endFolder();
  std::vector<Part> parts;
  parts.push_back(std::move(part));
  return WalkedTree(std::move(parts));
}

const FileStatus* WalkedTree::find(std::string_view key) const {
  if (!key.starts_with('/')) return nullptr;
  const auto [folder, name] = split(key);
  auto run = std::lower_bound(runs_.begin(), runs_.end(), folder,
                              [this](const Run& r, std::string_view k) { return folderKey(r) < k; });
  for (; run != runs_.end() && folderKey(*run) == folder; ++run) {
    const Part& part = parts_[run->part];
    const auto& f = part.folders_[run->folder];
    const auto first = part.records_.begin() + static_cast<std::ptrdiff_t>(f.first);
    const auto last = first + static_cast<std::ptrdiff_t>(f.count);
    const auto at = std::lower_bound(first, last, name, [&part](const auto& r, std::string_view n) {
      return part.text(r.name, r.size) < n;
    });
    if (at != last && part.text(at->name, at->size) == name) return &at->status;
  }
  return nullptr;
}

} // namespace tallowmere
