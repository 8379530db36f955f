#include "filing/listing.h"

#include "platform/hidden_names.h"
#include "platform/system_error.h"
#include "platform/text.h"

#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <unordered_set>

namespace tallowmere {

void ListedNames::append(std::string_view name) {
  const std::size_t size = name.size() + 1;
  if (size > blockSize) throwErrno(ENAMETOOLONG);
  if ((used_ & (blockSize - 1)) + size > blockSize)
    used_ = ((used_ >> blockShift) + 1) << blockShift;
  const std::size_t block = used_ >> blockShift;
  // Every place must fit in a start.
  if (block >= std::size_t{1} << (32 - blockShift)) throwErrno(EOVERFLOW);
  if (block == blocks_.size()) blocks_.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
  starts_.push_back(static_cast<std::uint32_t>(used_));
  char* to = blocks_[block].get() + (used_ & (blockSize - 1));
  std::memcpy(to, name.data(), name.size());
  to[name.size()] = '\0';
  used_ += size;
}

void ListedNames::clear() noexcept {
  std::vector<std::unique_ptr<char[]>>().swap(blocks_);
  std::vector<std::uint32_t>().swap(starts_);
  used_ = 0;
}

std::vector<std::string_view> ListedNames::views() const {
  std::vector<std::string_view> out;
  out.reserve(starts_.size());
  for (const auto start : starts_)
    out.emplace_back(at(start));
  return out;
}

template <class Index> void ListedNames::arrangeBy(const std::vector<Index>& order) {
  std::vector<std::uint32_t> starts;
  starts.reserve(order.size());
  for (const auto index : order)
    starts.push_back(starts_[index]);
  starts_ = std::move(starts);
}

void ListedNames::arrange(const std::vector<std::size_t>& order) {
  arrangeBy(order);
}

void ListedNames::arrange(const std::vector<std::uint32_t>& order) {
  arrangeBy(order);
}

struct CardFolders::Rest {
  std::once_flag done;
  std::atomic<bool> finished{false};
  std::unique_ptr<BrowserSorting> sorting;
  ListedNames names;
};

std::string_view CardFolders::operator[](std::size_t index) const {
  if (index < first_.size()) return first_[index];
  finish();
  return rest_->names[index];
}

void CardFolders::finish() const {
  if (!rest_) return;
  std::call_once(rest_->done, [&rest = *rest_] {
    const auto order = rest.sorting->order();
    for (const auto index : order)
      rest.names.append(rest.sorting->name(index));
    rest.sorting.reset();
    rest.finished.store(true, std::memory_order_release);
  });
}

bool CardFolders::finished() const {
  return !rest_ || rest_->finished.load(std::memory_order_acquire);
}

const ListedNames& CardFolders::all() const {
  finish();
  return rest_ ? rest_->names : first_;
}

namespace {

// Sorts the entries into folders and files as they come from the reading.
class Gathering final : public EntrySink {
public:
  Gathering(FileSystem& fs, const Url& folder, bool allFiles, const std::function<bool()>& cancel)
      : fs_(fs), folder_(folder), allFiles_(allFiles), cancel_(cancel),
        hidden_(hiddenNames(fs, folder)) {}

  void take(std::string_view name, DirectoryEntry::Kind kind) override {
    if (name.front() == '.') return;
    if (!hidden_.empty() && hidden_.contains(std::string(name))) return;
    if (kind == DirectoryEntry::Kind::unknown) {
      try {
        const auto type = fs_.status(folder_.appendingFile(name).path()).kind();
        kind = type == FileStatus::directory ? DirectoryEntry::Kind::directory
               : type == FileStatus::regular ? DirectoryEntry::Kind::regular
                                             : DirectoryEntry::Kind::other;
      } catch (const std::system_error&) {
        return;
      }
    }
    if (kind == DirectoryEntry::Kind::directory) {
      // Once a folder has a subfolder, its card shows no file: they are only counted.
      if (!allFiles_ && folderCount == 0) files.clear();
      ++folderCount;
      // A card's subfolders are kept by their sorting alone, which starts on them at once.
      if (allFiles_)
        folders.append(name);
      else
        sorting->add(name);
    } else if (kind == DirectoryEntry::Kind::regular) {
      ++fileCount;
      if (allFiles_ || folderCount == 0) files.append(name);
    }
  }

  bool cancelled() override { return cancel_ && cancel_(); }

  ListedNames folders; // for a whole listing only
  ListedNames files;
  std::size_t folderCount = 0;
  std::size_t fileCount = 0;
  // The folders' order, mostly found while the reading goes on; for a card only.
  std::unique_ptr<BrowserSorting> sorting = std::make_unique<BrowserSorting>();

private:
  FileSystem& fs_;
  const Url& folder_;
  const bool allFiles_;
  const std::function<bool()>& cancel_;
  const std::unordered_set<std::string> hidden_;
};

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
  const std::function<bool()> never;
  Gathering gathering(fs, folder, true, never);
  fs.scan(folder.path(), gathering);
  return Listing{sorted(folder, gathering.folders.views(), true),
                 sorted(folder, gathering.files.views(), false)};
}

CardStart CardStart::read(FileSystem& fs, const Url& folder, std::size_t keptFiles,
                          std::size_t firstFolders, const std::function<bool()>& cancelled) {
  Gathering gathering(fs, folder, false, cancelled);
  fs.scan(folder.path(), gathering);
  if (cancelled && cancelled()) throwErrno(ECANCELED);
  CardStart start;
  start.folder = folder;
  start.fileCount = gathering.fileCount;
  if (gathering.folderCount > 0) {
    BrowserSorting& sorting = *gathering.sorting;
    auto& folders = start.folders;
    folders.size_ = gathering.folderCount;
    if (firstFolders >= folders.size_) {
      for (const auto index : sorting.order())
        folders.first_.append(sorting.name(index));
    } else {
      for (const auto index : sorting.first(firstFolders))
        folders.first_.append(sorting.name(index));
      folders.rest_ = std::make_shared<CardFolders::Rest>();
      folders.rest_->sorting = std::move(gathering.sorting);
    }
  } else {
    auto& files = gathering.files;
    const auto first = browserFirst(
        files.size(), [&files](std::size_t i) { return files[i].data(); }, keptFiles);
    if (first.size() * 2 >= files.size()) {
      // Most are kept: put in order where they are rather than copied.
      files.arrange(first);
      start.files = std::move(files);
    } else {
      for (const auto index : first)
        start.files.append(files[index]);
    }
  }
  return start;
}

} // namespace tallowmere
