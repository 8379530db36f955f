#pragma once

#include "platform/file_system.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

// Every entry below a folder as a walk or a copy read it, kept flat: names in a few buffers and
// one fixed-size record per entry, no string and no node of its own, so that it is made and
// freed at the cost of a few allocations. Held in one order, whoever read it and in whatever
// order: folder by folder, the folders in byte order of their keys, the entries of each in
// byte order of their names, each name once. Two trees then compare entry by entry.
class WalkedTree {
public:
  // One entry; its key is folder + '/' + name ("/Notes" "/" "a.txt"; "" "/" "Notes").
  struct Entry {
    std::string_view folder;
    std::string_view name;
    FileStatus status;

    std::size_t keySize() const { return folder.size() + 1 + name.size(); }
    std::string key() const;
  };

  // What one thread writes: the entries of each folder it read, a folder at a time.
  class Part {
  public:
    // key: the folder's own key ("" for the top folder).
    void beginFolder(std::string_view key);
    // Nanoseconds as the kernel gives them, within a second.
    void add(std::string_view name, const FileStatus& status);
    // Puts the folder's entries in order.
    void endFolder();

  private:
    friend class WalkedTree;
    // A status in 64 bytes: what a walk reads of an entry, and no padding.
    struct Stored {
      std::int64_t seconds[3]; // birth, modified, changed
      std::uint64_t device;
      std::uint64_t node;
      std::int64_t size;
      std::uint32_t mode; // its top bit: the root of a mounted file system
      std::uint32_t nanos[3];
    };
    struct Record {
      std::uint32_t chunk; // of names_
      std::uint16_t at;    // in the chunk
      std::uint16_t size;
      Stored status;
    };
    struct Folder {
      std::size_t key; // offset in keys_
      std::size_t size;
      std::size_t first; // in order_
      std::size_t count;
    };

    std::string_view key(const Folder& folder) const {
      return {keys_.data() + folder.key, folder.size};
    }
    // at: block << blockBits | index in the block.
    const Record& record(std::uint32_t at) const {
      return records_[at >> blockBits][at & ((1u << blockBits) - 1)];
    }
    std::string_view name(std::uint32_t at) const {
      const auto& r = record(at);
      return {names_[r.chunk].data() + r.at, r.size};
    }
    FileStatus status(std::uint32_t at) const;

    // Records in blocks that double up to 4096, never moved once written: a small tree takes
    // little, and a large one is not copied as it grows.
    static constexpr unsigned blockBits = 12;

    // Names in chunks that double up to 64 KiB, never moved once written either.
    static constexpr std::size_t chunkSize = 65536;

    std::string keys_; // the folders' keys, back to back
    std::vector<std::string> names_;
    std::vector<std::vector<Record>> records_;
    std::vector<std::uint32_t> order_; // the records of each folder in order of their names
    std::vector<Folder> folders_;
  };

  WalkedTree() = default;
  // The parts, joined in order; each folder was written whole by one part.
  explicit WalkedTree(std::vector<Part> parts);
  // What a copy listed, put in the same order; a key given twice is kept once.
  static WalkedTree of(const std::vector<TreeEntry>& entries);

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  // The status under a key, none where the tree holds no such entry.
  std::optional<FileStatus> find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key).has_value(); }

  // Calls visit(const Entry&) for every entry, in order.
  template <class Visit> void each(Visit&& visit) const {
    for (const auto& run : runs_) {
      const Part& part = parts_[run.part];
      const auto& folder = part.folders_[run.folder];
      const std::string_view key = part.key(folder);
      for (std::size_t i = folder.first; i < folder.first + folder.count; ++i)
        visit(Entry{key, part.name(part.order_[i]), part.status(part.order_[i])});
    }
  }

  // True when both hold the same keys, the statuses under each alike by same(mine, theirs).
  template <class Same> bool matches(const WalkedTree& other, Same&& same) const {
    if (size_ != other.size_ || runs_.size() != other.runs_.size()) return false;
    for (std::size_t r = 0; r < runs_.size(); ++r) {
      const Part& mine = parts_[runs_[r].part];
      const Part& theirs = other.parts_[other.runs_[r].part];
      const auto& a = mine.folders_[runs_[r].folder];
      const auto& b = theirs.folders_[other.runs_[r].folder];
      if (a.count != b.count || mine.key(a) != theirs.key(b)) return false;
      for (std::size_t i = 0; i < a.count; ++i) {
        const auto x = mine.order_[a.first + i];
        const auto y = theirs.order_[b.first + i];
        if (mine.name(x) != theirs.name(y) || !same(mine.status(x), theirs.status(y))) return false;
      }
    }
    return true;
  }

private:
  // One folder with entries, where it was written.
  struct Run {
    std::uint32_t part;
    std::uint32_t folder;
  };

  std::string_view folderKey(const Run& run) const {
    const auto& folder = parts_[run.part].folders_[run.folder];
    return parts_[run.part].key(folder);
  }

  std::vector<Part> parts_;
  std::vector<Run> runs_; // in the order of their folders' keys
  std::size_t size_ = 0;
};

} // namespace tallowmere
