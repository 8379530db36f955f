#include "filing/drop_receipt.h"

#include "filing/filing.h"
#include "filing/issue.h"
#include "filing/messages.h"

#include <utility>
#include <vector>

namespace tallowmere {

DropReceipt::Version::Version(const FileStatus& status)
    : kind(static_cast<std::uint16_t>(status.kind())), identity{status.device, status.node,
                                                                status.birth.seconds,
                                                                status.birth.nanos},
      size(status.size), modified(status.modified.seconds), modifiedNS(status.modified.nanos),
      changed(status.changed.seconds), changedNS(status.changed.nanos) {}

DropReceipt::Version::Version(FileSystem& fs, const Url& location) {
  try {
    *this = Version(fs.status(location.path()));
  } catch (const std::system_error&) {
    throw Issue(message::missing);
  }
}

DropReceipt::Snapshot DropReceipt::snapshot(FileSystem& fs, const Url& folder) {
  Snapshot result;
  std::vector<std::pair<Url, std::string>> stack{{folder, std::string()}};
  while (!stack.empty()) {
    auto [here, key] = std::move(stack.back());
    stack.pop_back();
    for (const auto& entry : fs.list(here.path())) {
      const Url location = here.appendingFile(entry.name);
      const Version version(fs, location);
      std::string entryKey = key + "/" + entry.name;
      if (version.kind == FileStatus::directory)
        stack.emplace_back(here.appendingFolder(entry.name), entryKey);
      result.insert_or_assign(std::move(entryKey), version);
    }
  }
  return result;
}

std::optional<Url> DropReceipt::undo(FileSystem& fs, const TrashAction& trash) const {
  const Version now(fs, output_);
  if (now.identity != version_.identity) throw Issue(message::replaced);

  if (moved_) {
    const Url back = source_.deletingLastPathComponent();
    return Filing::transfer(fs, output_, back, back, true).output;
  }

  if (now != version_) throw Issue(message::copyChanged);
  if (now.kind == FileStatus::directory && snapshot(fs, output_) != children_)
    throw Issue(message::copyChanged);
  trash(output_);
  return std::nullopt;
}

std::optional<Url> DropReceipt::undo(FileSystem& fs) const {
  return undo(fs, [&fs](const Url& location) { fs.trash(location.path()); });
}

} // namespace tallowmere
