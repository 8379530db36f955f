#include "platform/linux/settings_file.h"

#include "platform/linux/configuration_file.h"
#include "platform/linux/durable_file.h"

#include <cerrno>
#include <sstream>
#include <system_error>

namespace tallowmere {

std::map<std::string, bool> SettingsFile::read() const {
  std::map<std::string, bool> values;
  if (const auto file = location_()) {
    std::istringstream in(readConfiguration(*file, refused_).value_or(""));
    std::string line;
    while (std::getline(in, line)) {
      const auto equals = line.find('=');
      if (equals == std::string::npos) continue;
      const std::string value = line.substr(equals + 1);
      if (value == "true" || value == "false") values[line.substr(0, equals)] = value == "true";
    }
  }
  // What could not be stored still holds for this run.
  for (const auto& [key, value] : unsaved_) {
    if (value)
      values[key] = *value;
    else
      values.erase(key);
  }
  return values;
}

void SettingsFile::write(const std::map<std::string, bool>& values) const {
  const auto file = location_();
  if (!file) throw std::system_error(ENOENT, std::generic_category(), "no home folder");
  std::string text;
  for (const auto& [key, value] : values)
    text += key + '=' + (value ? "true" : "false") + '\n';
  replaceFile(*file, text);
}

bool SettingsFile::value(const std::string& key) const {
  const auto values = read();
  const auto found = values.find(key);
  return found != values.end() && found->second;
}

void SettingsFile::store(const std::string& key, std::optional<bool> value) {
  unsaved_[key] = value;
  write(read());
  unsaved_.clear();
}

void SettingsFile::set(const std::string& key, bool value) {
  // A key with a line break or "=" could not be read back as itself.
  if (key.find_first_of("=\n") != std::string::npos)
    throw std::system_error(EINVAL, std::generic_category(), key);
  store(key, value);
}

void SettingsFile::remove(const std::string& key) {
  if (!read().contains(key)) return;
  store(key, std::nullopt);
}

} // namespace tallowmere
