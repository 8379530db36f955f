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

void WalkedTree::Part::beginFolder(std::string_view key) {
  folders_.push_back({keys_.size(), key.size(), order_.size(), 0});
  keys_ += key;
}

void WalkedTree::Part::add(std::string_view name, const FileStatus& status) {
  constexpr std::size_t full = std::size_t{1} << blockBits;
  if (records_.empty() || records_.back().size() == records_.back().capacity()) {
    if (records_.size() >= (std::size_t{1} << (32 - blockBits)))
      throw std::length_error("walked tree: too many entries");
    const std::size_t last = records_.empty() ? 64 : records_.back().capacity();
    records_.emplace_back().reserve(std::min(full, 2 * last));
  }
  // A name is one component, at most 255 bytes on Linux: far below a chunk.
  if (name.size() >= chunkSize) throw std::length_error("walked tree: a name beyond 64 KiB");
  if (names_.empty() || names_.back().capacity() - names_.back().size() < name.size()) {
    if (names_.size() == std::numeric_limits<std::uint32_t>::max())
      throw std::length_error("walked tree: too many names");
    const std::size_t last = names_.empty() ? 1024 : names_.back().capacity();
    names_.emplace_back().reserve(std::min(chunkSize, 2 * last));
  }
  const auto chunk = static_cast<std::uint32_t>(names_.size() - 1);
  const auto at = static_cast<std::uint16_t>(names_.back().size());
  names_.back() += name;
  const auto block = static_cast<std::uint32_t>(records_.size() - 1);
  const auto index = static_cast<std::uint32_t>(records_.back().size());
  Stored stored{{status.birth.seconds, status.modified.seconds, status.changed.seconds},
                status.device,
                status.node,
                status.size,
                status.mode | (status.mountRoot ? 0x80000000u : 0u),
                {static_cast<std::uint32_t>(status.birth.nanos),
                 static_cast<std::uint32_t>(status.modified.nanos),
                 static_cast<std::uint32_t>(status.changed.nanos)}};
  records_.back().push_back({chunk, at, static_cast<std::uint16_t>(name.size()), stored});
  order_.push_back(block << blockBits | index);
}

FileStatus WalkedTree::Part::status(std::uint32_t at) const {
  const Stored& s = record(at).status;
  FileStatus status;
  status.mode = s.mode & 0x7fffffffu;
  status.mountRoot = (s.mode & 0x80000000u) != 0;
  status.device = s.device;
  status.node = s.node;
  status.size = s.size;
  status.birth = {s.seconds[0], s.nanos[0]};
  status.modified = {s.seconds[1], s.nanos[1]};
  status.changed = {s.seconds[2], s.nanos[2]};
  return status;
}

namespace {

// A name's first 8 bytes as a number that orders as they do, and where it is.
struct SortKey {
  std::uint64_t prefix;
  std::uint32_t at;
};

std::uint64_t prefixOf(std::string_view name) {
  std::uint64_t prefix = 0;
  const std::size_t n = std::min<std::size_t>(name.size(), 8);
  for (std::size_t i = 0; i < n; ++i)
    prefix |= std::uint64_t{static_cast<unsigned char>(name[i])} << (56 - 8 * i);
  return prefix;
}

} // namespace

void WalkedTree::Part::endFolder() {
  auto& folder = folders_.back();
  const auto first = order_.begin() + static_cast<std::ptrdiff_t>(folder.first);
  if (order_.end() - first < 2) {
    folder.count = order_.size() - folder.first;
    return;
  }
  // Small keys sort fast.
  std::vector<SortKey> keys;
  keys.reserve(static_cast<std::size_t>(order_.end() - first));
  for (auto at = first; at != order_.end(); ++at)
    keys.push_back({prefixOf(name(*at)), *at});
  std::sort(keys.begin(), keys.end(), [this](const SortKey& a, const SortKey& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return name(a.at) < name(b.at);
  });
  // A name listed twice, as a folder changing under the reading may give it, counts once.
  const auto end =
      std::unique(keys.begin(), keys.end(), [this](const SortKey& a, const SortKey& b) {
        return a.prefix == b.prefix && name(a.at) == name(b.at);
      });
  // Then the records move into that order in the folder's own places, so that whatever reads
  // the folder later, a comparison above all, goes through memory straight.
  std::vector<Record> sorted;
  sorted.reserve(static_cast<std::size_t>(end - keys.begin()));
  for (auto key = keys.begin(); key != end; ++key)
    sorted.push_back(record(key->at));
  auto out = first;
  for (const auto& r : sorted) {
    records_[*out >> blockBits][*out & ((1u << blockBits) - 1)] = r;
    ++out;
  }
  order_.erase(out, order_.end());
  folder.count = order_.size() - folder.first;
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
  part.order_.reserve(entries.size());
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

std::optional<FileStatus> WalkedTree::find(std::string_view key) const {
  if (!key.starts_with('/')) return std::nullopt;
  const auto [folder, name] = split(key);
  auto run =
      std::lower_bound(runs_.begin(), runs_.end(), folder,
                       [this](const Run& r, std::string_view k) { return folderKey(r) < k; });
  for (; run != runs_.end() && folderKey(*run) == folder; ++run) {
    const Part& part = parts_[run->part];
    const auto& f = part.folders_[run->folder];
    const auto first = part.order_.begin() + static_cast<std::ptrdiff_t>(f.first);
    const auto last = first + static_cast<std::ptrdiff_t>(f.count);
    const auto at =
        std::lower_bound(first, last, name,
                         [&part](std::uint32_t r, std::string_view n) { return part.name(r) < n; });
    if (at != last && part.name(*at) == name) return part.status(*at);
  }
  return std::nullopt;
}

} // namespace tallowmere
