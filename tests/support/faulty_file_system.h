#pragma once

#include "platform/file_system.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace tallowmere::testing {

// A file system over another that runs a scripted action just before a named call: the
// action may throw (a fault) or change the disk (a race). Every call is counted and logged.
class FaultyFileSystem final : public FileSystem {
public:
  enum class Call {
    status,
    exists,
    linkTarget,
    list,
    read,
    makeFolder,
    copy,
    remove,
    renameExclusive,
    trash,
    home
  };
  struct Record {
    Call call;
    std::string path;
  };
  using Action = std::function<void(Call, const std::string& path)>;

  explicit FaultyFileSystem(FileSystem& inner) : inner_(inner) {}

  // Runs action before the next `times` calls of `call` whose path ends with suffix.
  void before(Call call, std::string suffix, Action action, std::size_t times = 1);
  // Fails the next matching call with the errno.
  void fail(Call call, std::string suffix, int error, std::size_t times = 1);
  // Runs before every call, after the scripted actions; the sweep's hook.
  void always(Action action) { always_ = std::move(action); }

  const std::vector<Record>& log() const { return log_; }
  std::size_t count(Call call) const;

  FileStatus status(const std::string& path) override;
  bool exists(const std::string& path) override;
  std::string linkTarget(const std::string& path) override;
  std::vector<DirectoryEntry> list(const std::string& path) override;
  std::string read(const std::string& path, std::size_t limit) override;
  void makeFolder(const std::string& path, unsigned permissions) override;
  void copy(const std::string& from, const std::string& to) override;
  void remove(const std::string& path) override;
  void renameExclusive(const std::string& from, const std::string& to) override;
  void trash(const std::string& path) override;
  std::string home() override;

private:
  struct Rule {
    Call call;
    std::string suffix;
    Action action;
    std::size_t remaining;
  };
  void enter(Call call, const std::string& path);

  FileSystem& inner_;
  std::vector<Rule> rules_;
  Action always_;
  std::vector<Record> log_;
};

} // namespace tallowmere::testing
