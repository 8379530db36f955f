#pragma once

#include "platform/file_system.h"
#include "platform/url.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tallowmere {

// The subfolders and regular files of one folder, each group in the file browser's order.
struct Listing {
  std::vector<Url> folders;
  std::vector<Url> files;

  // Leaves out hidden entries (a leading dot, or named in the folder's ".hidden" file),
  // links and anything that is neither folder nor file. Throws the platform's error when the
  // folder cannot be listed; an entry whose kind cannot be read is left out.
  static Listing read(FileSystem& fs, const Url& folder);
};

// Names of one group of entries, packed in blocks, in the file browser's order.
class ListedNames {
public:
  ListedNames() = default;
  // The names moved from are none, ready for more.
  ListedNames(ListedNames&& other) noexcept
      : blocks_(std::move(other.blocks_)), used_(std::exchange(other.used_, 0)),
        starts_(std::move(other.starts_)) {
    other.clear();
  }
  ListedNames& operator=(ListedNames&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    used_ = std::exchange(other.used_, 0);
    starts_ = std::move(other.starts_);
    other.clear();
    return *this;
  }

  std::size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  std::string_view operator[](std::size_t index) const { return at(starts_[index]); }

  void append(std::string_view name);
  void clear() noexcept;
  // The names as they were appended, for sorting.
  std::vector<std::string_view> views() const;
  // Keeps the names at these indices, in this order.
  void arrange(const std::vector<std::size_t>& order);
  void arrange(const std::vector<std::uint32_t>& order);

private:
  // Blocks of one size, so that a name's place says its block; none is ever moved, and a name
  // never runs from one block into the next.
  static constexpr std::size_t blockShift = 16;
  static constexpr std::size_t blockSize = std::size_t{1} << blockShift;

  template <class Index> void arrangeBy(const std::vector<Index>& order);
  const char* at(std::uint32_t start) const {
    return blocks_[start >> blockShift].get() + (start & (blockSize - 1));
  }

  std::vector<std::unique_ptr<char[]>> blocks_; // every name followed by a zero byte
  std::size_t used_ = 0;                        // bytes taken, the rest of full blocks counted
  std::vector<std::uint32_t> starts_;           // where each name begins, in order
};

// A card's subfolders: how many, the first few in order as soon as the folder is read, and the
// others once finish() has ordered them all.
class CardFolders {
public:
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // How many are in order before finish().
  std::size_t ready() const { return first_.size(); }
  // index < size(). Past the first few, finishes first: here, or by waiting for the thread
  // that finishes.
  std::string_view operator[](std::size_t index) const;
  // Orders them all, once; from any thread. Later calls return at once.
  void finish() const;
  // True when all are in order.
  bool finished() const;
  // All of them in order; finishes first.
  const ListedNames& all() const;

private:
  friend struct CardStart;
  struct Rest;

  ListedNames first_;
  std::size_t size_ = 0;
  std::shared_ptr<Rest> rest_; // none when first_ holds them all
};

// What a card shows of one folder, the entries chosen as Listing::read chooses them: every
// subfolder in order, those past the first `firstFolders` put in order only later, so that the
// card shows as soon as the folder is read; the regular files counted, and the first few of
// them kept in order only when there is no subfolder.
struct CardStart {
  // As firstFolders: every subfolder in order at once.
  static constexpr std::size_t allFolders = SIZE_MAX;

  Url folder = Url::file("/", true);
  CardFolders folders;
  std::size_t fileCount = 0;
  ListedNames files;

  Url folderAt(std::size_t index) const { return folder.appendingName(folders[index], true); }
  Url fileAt(std::size_t index) const { return folder.appendingName(files[index], false); }

  // Throws as Listing::read does, and ECANCELED when `cancelled` says so, which it is asked
  // between batches of entries and before the sorting.
  static CardStart read(FileSystem& fs, const Url& folder, std::size_t keptFiles,
                        std::size_t firstFolders, const std::function<bool()>& cancelled = {});
};

} // namespace tallowmere
