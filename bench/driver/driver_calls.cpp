#include "bench/driver/driver_calls.h"

#include "filing/filing.h"
#include "filing/listing.h"
#include "filing/receipt_access.h"
#include "platform/linux/linux_services.h"
#include "platform/posix/posix_file_system.h"

#include <limits>

namespace tallowmere::bench::driver {

std::size_t list(const std::string& folder, const std::function<void(std::string_view)>& each) {
  // The listing a card reads, keeping every file name, so that it gives what ls gives.
  PosixFileSystem fs;
  const auto listing = CardStart::read(
      fs, Url::file(folder, true), std::numeric_limits<std::size_t>::max(), CardStart::allFolders);
  for (const auto* group : {&listing.folders.all(), &listing.files}) {
    for (std::size_t i = 0; i < group->size(); ++i)
      each((*group)[i]);
  }
  return listing.folders.size() + listing.fileCount;
}

void transfer(const std::string& item, const std::string& to, const std::string& root, bool move) {
  // As the program makes it: the home folder is the one it refuses as an item.
  PosixFileSystem fs(LinuxServices().homeFolder());
  const bool folder = fs.status(item).kind() == FileStatus::directory;
  Filing::transfer(fs, Url::file(item, folder), Url::file(to, true), Url::file(root, true), move);
}

std::size_t snapshot(const std::string& tree) {
  PosixFileSystem fs;
  return detail::ReceiptAccess::snapshot(fs, Url::file(tree, true)).size();
}

bool compare(const std::string& tree) {
  PosixFileSystem fs;
  const auto folder = fs.pin(tree);
  const auto taken = detail::ReceiptAccess::snapshot(fs, folder);
  return detail::ReceiptAccess::unchanged(fs, folder, taken);
}

} // namespace tallowmere::bench::driver
