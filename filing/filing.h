#pragma once

#include "filing/drop_receipt.h"
#include "platform/file_system.h"
#include "platform/url.h"

#include <optional>
#include <utility>

namespace tallowmere::Filing {

// What a drop did: where the item now is, and the receipt when the result was verified.
struct Result {
  Url output;
  std::optional<DropReceipt> receipt;
};

// The location with "." and ".." applied, then every symbolic link resolved. Never fails.
Url canonical(FileSystem& fs, const Url& url);

// The canonical form of a destination folder that lies inside root and is reached through no
// link; Issue "The destination changed. Choose the folder again." otherwise, or the platform's
// error when the folder's kind cannot be read.
Url checked(FileSystem& fs, const Url& url, const Url& under);

// Moves or copies item into the folder `to` inside root `under` by one exclusive rename;
// nothing is ever replaced and no staging folder outlives the call.
Result transfer(FileSystem& fs, const Url& item, const Url& to, const Url& under, bool move);

namespace internal {
// A platform failure of a call that reaches the destination folder: one that says the folder
// is gone, or no folder any more, is its change ("The destination changed…"); any other is
// thrown on as it is.
[[noreturn]] void destinationFailed(const std::system_error& error);
// The check, together with the status of the folder that it read.
std::pair<Url, FileStatus> checkedFolder(FileSystem& fs, const Url& url, const Url& under);
} // namespace internal

} // namespace tallowmere::Filing
