#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace tallowmere {

// Boolean settings kept in a file, one "key=true" or "key=false" a line, each change written
// whole, synced and renamed into place. A settings file that is not a regular file of at most
// 64 KiB reads as empty; a change that cannot be written throws std::system_error and holds
// for this run.
class SettingsFile {
public:
  // The file's path, asked at every read and write; none when there is no place for it.
  using Location = std::function<std::optional<std::string>()>;

  explicit SettingsFile(Location location) : location_(std::move(location)) {}
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  // False when absent or unreadable.
  bool value(const std::string& key) const;
  // Throws std::system_error for a key that could not be read back as itself.
  void set(const std::string& key, bool value);
  void remove(const std::string& key);

private:
  std::map<std::string, bool> read() const;
  void write(const std::map<std::string, bool>& values) const;
  // The value, or none to remove the key, written with the others.
  void store(const std::string& key, std::optional<bool> value);

  Location location_;
  std::map<std::string, std::optional<bool>> unsaved_; // changes the file does not hold
  mutable std::atomic<bool> refused_{false};           // whether a refused file was told of
};

} // namespace tallowmere
