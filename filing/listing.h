#pragma once

#include "platform/file_system.h"
#include "platform/url.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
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

// Names of one group of entries in one buffer, in the file browser's order.
class ListedNames {
public:
  std::size_t size() const { return starts_.size(); }
  bool empty() const { return starts_.empty(); }
  std::string_view operator[](std::size_t index) const {
    return std::string_view(buffer_.data() + starts_[index]);
  }

  void append(std::string_view name);
  void clear();
  // The names as they were appended, for sorting.
  std::vector<std::string_view> views() const;
  // Keeps the names at these indices, in this order.
  void arrange(const std::vector<std::size_t>& order);

private:
  std::string buffer_;                // every name followed by a zero byte
  std::vector<std::uint32_t> starts_; // where each name begins in buffer_, in order
};

// What a card shows of one folder, the entries chosen as Listing::read chooses them: every
// subfolder in order; the regular files counted, and the first few of them kept in order
// only when there is no subfolder.
struct CardListing {
  Url folder = Url::file("/", true);
  ListedNames folders;
  std::size_t fileCount = 0;
  ListedNames files;

  Url folderAt(std::size_t index) const { return folder.appendingName(folders[index], true); }
  Url fileAt(std::size_t index) const { return folder.appendingName(files[index], false); }

  // Throws as Listing::read does, and ECANCELED when `cancelled` says so, which it is asked
  // between batches of entries and before the sorting.
  static CardListing read(FileSystem& fs, const Url& folder, std::size_t keptFiles,
                          const std::function<bool()>& cancelled = {});
};

} // namespace tallowmere
