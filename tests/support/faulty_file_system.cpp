#include "tests/support/faulty_file_system.h"

#include "platform/system_error.h"

#include <algorithm>

namespace tallowmere::testing {

void FaultyFileSystem::before(Call call, std::string suffix, Action action, std::size_t times) {
  const std::lock_guard lock(mutex_);
  rules_.push_back({call, std::move(suffix), std::move(action), times});
}

void FaultyFileSystem::fail(Call call, std::string suffix, int error, std::size_t times) {
  before(
      call, std::move(suffix), [error](Call, const std::string&) { throwErrno(error); }, times);
}

std::size_t FaultyFileSystem::count(Call call) const {
  return static_cast<std::size_t>(
      std::count_if(log_.begin(), log_.end(), [call](const Record& r) { return r.call == call; }));
}

void FaultyFileSystem::enter(Call call, const std::string& path) {
  std::vector<Action> due;
  {
    const std::lock_guard lock(mutex_);
    log_.push_back({call, path});
    for (auto& rule : rules_) {
      if (rule.remaining == 0 || rule.call != call || !path.ends_with(rule.suffix)) continue;
      --rule.remaining;
      due.push_back(rule.action);
    }
  }
  // Outside the lock: an action may script more.
  for (const auto& action : due)
    action(call, path);
  if (always_) always_(call, path);
}

void FaultyFileSystem::leave(Call call, const std::string& path) {
  if (after_) after_(call, path);
}

FileStatus FaultyFileSystem::onDevice(const std::string& path, FileStatus status) const {
  for (const auto& [prefix, device] : devices_) {
    if (path.starts_with(prefix)) status.device = device;
  }
  return status;
}

FileStatus FaultyFileSystem::status(const std::string& path) {
  enter(Call::status, path);
  return onDevice(path, inner_.status(path));
}

FileStatus FaultyFileSystem::status(const PinnedFolder& folder, const std::string& name) {
  const std::string path = name.empty() ? folder.path() : folder.pathOf(name);
  enter(Call::status, path);
  return onDevice(path, inner_.status(folder, name));
}

bool FaultyFileSystem::exists(const std::string& path) {
  enter(Call::exists, path);
  return inner_.exists(path);
}

std::string FaultyFileSystem::linkTarget(const std::string& path) {
  enter(Call::linkTarget, path);
  return inner_.linkTarget(path);
}

std::vector<DirectoryEntry> FaultyFileSystem::list(const std::string& path) {
  enter(Call::list, path);
  return hidingKinds(inner_.list(path));
}

std::vector<DirectoryEntry> FaultyFileSystem::list(const PinnedFolder& folder) {
  enter(Call::list, folder.path());
  return hidingKinds(inner_.list(folder));
}

std::vector<DirectoryEntry>
FaultyFileSystem::hidingKinds(std::vector<DirectoryEntry> entries) const {
  if (hideKinds_) {
    for (auto& entry : entries)
      entry.kind = DirectoryEntry::Kind::unknown;
  }
  return entries;
}

std::string FaultyFileSystem::read(const std::string& path, std::size_t limit) {
  enter(Call::read, path);
  return inner_.read(path, limit);
}

PinnedFolder FaultyFileSystem::pin(const std::string& path) {
  enter(Call::pin, path);
  return inner_.pin(path);
}

PinnedFolder FaultyFileSystem::pin(const PinnedFolder& folder, const std::string& name) {
  enter(Call::pin, folder.pathOf(name));
  return inner_.pin(folder, name);
}

void FaultyFileSystem::makeFolder(const PinnedFolder& in, const std::string& name,
                                  unsigned permissions) {
  enter(Call::makeFolder, in.pathOf(name));
  inner_.makeFolder(in, name, permissions);
}

TreeWatcher FaultyFileSystem::watching(bool copying, const TreeWatcher& outer) {
  return [this, copying, outer](TreeCall inside, const std::string& path) {
    Call call = Call::walk;
    switch (inside) {
    case TreeCall::status:
      call = copying ? Call::copyStatus : Call::status;
      break;
    case TreeCall::list:
      call = copying ? Call::copyList : Call::list;
      break;
    case TreeCall::read:
      call = copying ? Call::copyRead : Call::read;
      break;
    case TreeCall::makeFolder:
      call = Call::copyMakeFolder;
      break;
    case TreeCall::create:
      call = Call::copyCreate;
      break;
    case TreeCall::link:
      call = Call::copyLink;
      break;
    case TreeCall::write:
      call = Call::copyWrite;
      break;
    case TreeCall::attributes:
      call = Call::copyAttributes;
      break;
    case TreeCall::permissions:
      call = Call::copyPermissions;
      break;
    case TreeCall::times:
      call = Call::copyTimes;
      break;
    }
    enter(call, path);
    if (outer) outer(inside, path);
  };
}

Copied FaultyFileSystem::copy(const std::string& from, const PinnedFolder& in,
                              const std::string& name, const TreeWatcher& watcher) {
  enter(Call::copy, in.pathOf(name));
  Copied copied = inner_.copy(from, in, name, watching(true, watcher));
  leave(Call::copy, in.pathOf(name));
  return copied;
}

WalkedTree FaultyFileSystem::walk(const PinnedFolder& folder, const TreeWatcher& watcher) {
  enter(Call::walk, folder.path());
  return inner_.walk(folder, watching(false, watcher));
}

void FaultyFileSystem::setPermissions(const PinnedFolder& folder, unsigned permissions) {
  enter(Call::setPermissions, folder.path());
  inner_.setPermissions(folder, permissions);
}

bool FaultyFileSystem::writable(const std::string& path) {
  enter(Call::writable, path);
  return inner_.writable(path);
}

void FaultyFileSystem::remove(const PinnedFolder& in, const std::string& name) {
  enter(Call::remove, in.pathOf(name));
  inner_.remove(in, name);
  leave(Call::remove, in.pathOf(name));
}

void FaultyFileSystem::renameExclusive(const std::string& from, const PinnedFolder& to,
                                       const std::string& name) {
  enter(Call::renameExclusive, to.pathOf(name));
  inner_.renameExclusive(from, to, name);
}

void FaultyFileSystem::renameExclusive(const PinnedFolder& fromFolder, const std::string& fromName,
                                       const PinnedFolder& to, const std::string& name) {
  enter(Call::renameExclusive, to.pathOf(name));
  inner_.renameExclusive(fromFolder, fromName, to, name);
}

PinnedFolder FaultyFileSystem::makeStaging(const PinnedFolder& in, const std::string& name) {
  enter(Call::makeFolder, in.pathOf(name));
  return inner_.makeStaging(in, name);
}

void FaultyFileSystem::removeStaging(const PinnedFolder& in, const std::string& name) {
  enter(Call::remove, in.pathOf(name));
  inner_.removeStaging(in, name);
  leave(Call::remove, in.pathOf(name));
}

void FaultyFileSystem::removeLeftovers(const PinnedFolder& in) {
  enter(Call::removeLeftovers, in.path());
  inner_.removeLeftovers(in);
}

void FaultyFileSystem::removeLeftovers() {
  enter(Call::removeLeftovers, "");
  inner_.removeLeftovers();
}

void FaultyFileSystem::trash(const std::string& path) {
  enter(Call::trash, path);
  inner_.trash(path);
}

std::string FaultyFileSystem::home() {
  enter(Call::home, "");
  return inner_.home();
}

} // namespace tallowmere::testing
