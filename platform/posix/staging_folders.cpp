#include "platform/posix/staging_folders.h"

#include "platform/file_system.h"
#include "platform/posix/folder_pinning.h"
#include "platform/posix/staging_journal.h"
#include "platform/posix/tree_removal.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

namespace tallowmere {
namespace {

constexpr int heldFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Device, node and birth time of the entry (the folder itself when name is empty).
std::optional<StagingRecord> identityAt(int folder, const std::string& name) {
  struct statx x {};
  const int flags = AT_SYMLINK_NOFOLLOW | (name.empty() ? AT_EMPTY_PATH : 0);
  if (::statx(folder, name.c_str(), flags, STATX_INO | STATX_BTIME, &x) != 0) return std::nullopt;
  StagingRecord record;
  record.device = makedev(x.stx_dev_major, x.stx_dev_minor);
  record.node = x.stx_ino;
  if (x.stx_mask & STATX_BTIME) record.birth = {x.stx_btime.tv_sec, x.stx_btime.tv_nsec};
  return record;
}

bool sameFolder(const std::optional<StagingRecord>& seen, const StagingRecord& record) {
  return seen && seen->device == record.device && seen->node == record.node &&
         seen->birth == record.birth;
}

std::string lastComponent(const std::string& path) {
  return path.substr(path.rfind('/') + 1);
}

std::string parentOf(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

enum class Outcome {
  removed, // the leftover went
  stale,   // nothing of ours is there any more: the record goes
  kept,    // held by a running copy, or not removable now: the record stays
};

Outcome removeLeftover(int parent, const StagingRecord& record) {
  const std::string name = lastComponent(record.path);
  if (!isStagingName(name)) return Outcome::stale;
  const int fd = ::openat(parent, name.c_str(), heldFlags);
  if (fd < 0)
    return errno == ENOENT || errno == ELOOP || errno == ENOTDIR ? Outcome::stale : Outcome::kept;
  const FileDescriptor folder(fd);
  if (!sameFolder(identityAt(folder.get(), ""), record)) return Outcome::stale;
  if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) return Outcome::kept;
  try {
    removeFolderContents(folder.get());
    // Emptied through the descriptor; the name must still lead to that very folder.
    if (!sameFolder(identityAt(parent, name), record)) return Outcome::kept;
    if (::unlinkat(parent, name.c_str(), AT_REMOVEDIR) != 0) return Outcome::kept;
  } catch (const std::system_error&) {
    return Outcome::kept;
  }
  return Outcome::removed;
}

void forget(const std::string& journal, const std::vector<StagingRecord>& gone) {
  if (gone.empty()) return;
  try {
    updateJournal(journal, [&gone](std::vector<StagingRecord>& records) {
      std::erase_if(records, [&gone](const StagingRecord& record) {
        return std::find(gone.begin(), gone.end(), record) != gone.end();
      });
    });
  } catch (const std::system_error&) {
    // The records stay; the next cleanup finds their folders gone and tries again.
  }
}

} // namespace

FileDescriptor makeHeldFolder(int in, const std::string& path, const std::string& name,
                              const std::string& journal) {
  if (::mkdirat(in, name.c_str(), 0700) != 0) throwErrno();
  const int fd = ::openat(in, name.c_str(), heldFlags);
  // The umask may have taken bits away; the folder must have exactly these.
  if (fd < 0 || ::fchmod(fd, 0700) != 0) {
    const int error = errno;
    if (fd >= 0) ::close(fd);
    ::unlinkat(in, name.c_str(), AT_REMOVEDIR);
    throwErrno(error);
  }
  FileDescriptor folder(fd);
  // Locked before it is recorded: a recorded folder is always either held or left over.
  if (::flock(folder.get(), LOCK_EX | LOCK_NB) != 0) return folder;
  auto record = identityAt(folder.get(), "");
  if (!record) return folder;
  record->path = path;
  try {
    updateJournal(journal,
                  [&record](std::vector<StagingRecord>& records) { records.push_back(*record); });
  } catch (const std::system_error&) {
    // Unrecorded, the folder is only never taken for a leftover; the copy goes on.
  }
  return folder;
}

void removeHeldFolder(int in, const std::string& path, const std::string& name,
                      const std::string& journal) {
  const auto seen = identityAt(in, name);
  removeTree(in, name);
  if (!seen) return;
  StagingRecord record = *seen;
  record.path = path;
  forget(journal, {record});
}

void removeLeftoversIn(int in, const std::string& journal) {
  std::vector<StagingRecord> gone;
  for (const auto& record : readJournal(journal)) {
    // Only what is here: the records of other folders are not this call's to judge.
    if (!sameFolder(identityAt(in, lastComponent(record.path)), record)) continue;
    if (removeLeftover(in, record) != Outcome::kept) gone.push_back(record);
  }
  forget(journal, gone);
}

void removeAllLeftovers(const std::string& journal) {
  std::vector<StagingRecord> gone;
  for (const auto& record : readJournal(journal)) {
    FileDescriptor parent;
    try {
      parent = pinFolder(parentOf(record.path));
    } catch (const std::system_error&) {
      // Perhaps a disk that is not mounted now: the record waits.
      continue;
    }
    if (removeLeftover(parent.get(), record) != Outcome::kept) gone.push_back(record);
  }
  forget(journal, gone);
}

} // namespace tallowmere
