#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tallowmere {

// Settings kept in a file, one a line: "key=true" or "key=false", a text as key="…" and a list
// as one key[]="…" line an element, in order, each text quoted as quotedText() writes it so that
// any bytes read back. Each change is written whole, synced and renamed into place. A settings
// file that is not a regular file of at most 64 KiB reads as empty; a change that cannot be
// written throws std::system_error and holds for this run.
class SettingsFile {
public:
  // The file's path, asked at every read and write; none when there is no place for it.
  using Location = std::function<std::optional<std::string>()>;
  using Value = std::variant<bool, std::string, std::vector<std::string>>;

  explicit SettingsFile(Location location) : location_(std::move(location)) {}
  SettingsFile(const SettingsFile&) = delete;
  SettingsFile& operator=(const SettingsFile&) = delete;

  // False when absent, unreadable or no boolean.
  bool value(const std::string& key) const;
  // None when absent, unreadable or no text.
  std::optional<std::string> text(const std::string& key) const;
  // Empty when absent, unreadable or no list.
  std::vector<std::string> list(const std::string& key) const;
  // Each throws std::system_error for a key that could not be read back as itself.
  void set(const std::string& key, bool value);
  void setText(const std::string& key, const std::string& value);
  // An empty list removes the key.
  void setList(const std::string& key, const std::vector<std::string>& values);
  void remove(const std::string& key);

private:
  std::map<std::string, Value> read() const;
  void write(const std::map<std::string, Value>& values) const;
  // The value, or none to remove the key, written with the others.
  void store(const std::string& key, std::optional<Value> value);

  Location location_;
  std::map<std::string, std::optional<Value>> unsaved_; // changes the file does not hold
  mutable std::atomic<bool> refused_{false};            // whether a refused file was told of
};

} // namespace tallowmere
