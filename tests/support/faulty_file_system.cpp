#include "tests/support/faulty_file_system.h"

#include "platform/system_error.h"

#include <algorithm>

namespace tallowmere::testing {

void FaultyFileSystem::before(Call call, std::string suffix, Action action, std::size_t times) {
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
  log_.push_back({call, path});
  for (auto& rule : rules_) {
    if (rule.remaining == 0 || rule.call != call || !path.ends_with(rule.suffix)) continue;
    --rule.remaining;
    rule.action(call, path);
  }
  if (always_) always_(call, path);
}

FileStatus FaultyFileSystem::status(const std::string& path) {
  enter(Call::status, path);
  return inner_.status(path);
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
  return inner_.list(path);
}

std::string FaultyFileSystem::read(const std::string& path, std::size_t limit) {
  enter(Call::read, path);
  return inner_.read(path, limit);
}

void FaultyFileSystem::makeFolder(const std::string& path, unsigned permissions) {
  enter(Call::makeFolder, path);
  inner_.makeFolder(path, permissions);
}

void FaultyFileSystem::copy(const std::string& from, const std::string& to) {
  enter(Call::copy, to);
  inner_.copy(from, to);
}

void FaultyFileSystem::remove(const std::string& path) {
  enter(Call::remove, path);
  inner_.remove(path);
}

void FaultyFileSystem::renameExclusive(const std::string& from, const std::string& to) {
  enter(Call::renameExclusive, to);
  inner_.renameExclusive(from, to);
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
