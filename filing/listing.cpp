#include "filing/listing.h"

#include "platform/hidden_names.h"
#include "platform/system_error.h"
#include "platform/text.h"

#include <future>
#include <limits>
#include <unordered_set>

namespace tallowmere {

void ListedNames::append(std::string_view name) {
  if (buffer_.size() + name.size() + 1 > std::numeric_limits<std::uint32_t>::max())
    throwErrno(EOVERFLOW);
  starts_.push_back(static_cast<std::uint32_t>(buffer_.size()));
  buffer_.append(name);
  buffer_.push_back('\0');
}

void ListedNames::clear() {
  std::string().swap(buffer_);
  std::vector<std::uint32_t>().swap(starts_);
}

std::vector<std::string_view> ListedNames::views() const {
  std::vector<std::string_view> out;
  out.reserve(starts_.size());
  for (std::size_t i = 0; i < starts_.size(); ++i) {
    const std::size_t end = i + 1 < starts_.size() ? starts_[i + 1] : buffer_.size();
    out.emplace_back(buffer_.data() + starts_[i], end - starts_[i] - 1);
  }
  return out;
}

void ListedNames::arrange(const std::vector<std::size_t>& order) {
  std::vector<std::uint32_t> starts;
  starts.reserve(order.size());
  for (const auto index : order)
    starts.push_back(starts_[index]);
  starts_ = std::move(starts);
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
      if (!allFiles_ && folders.empty()) files.clear();
      folders.append(name);
      if (!allFiles_) sorting.add(name);
    } else if (kind == DirectoryEntry::Kind::regular) {
      ++fileCount;
      if (allFiles_ || folders.empty()) files.append(name);
    }
  }

  bool cancelled() override { return cancel_ && cancel_(); }

  ListedNames folders;
  ListedNames files;
  std::size_t fileCount = 0;
  // The folders' order, mostly found while the reading goes on; for a card only.
  BrowserSorting sorting;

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

CardListing CardListing::read(FileSystem& fs, const Url& folder, std::size_t keptFiles,
                              const std::function<bool()>& cancelled) {
  Gathering gathering(fs, folder, false, cancelled);
  fs.scan(folder.path(), gathering);
  if (cancelled && cancelled()) throwErrno(ECANCELED);
  CardListing listing;
  listing.folder = folder;
  listing.fileCount = gathering.fileCount;
  listing.folders = std::move(gathering.folders);
  if (!listing.folders.empty()) {
    listing.folders.arrange(gathering.sorting.order());
  } else {
    const auto first = browserFirst(gathering.files.views(), keptFiles);
    const auto views = gathering.files.views();
    for (const auto index : first)
      listing.files.append(views[index]);
  }
  return listing;
}

} // namespace tallowmere
