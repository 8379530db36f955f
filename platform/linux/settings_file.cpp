#include "platform/linux/settings_file.h"

#include "platform/linux/configuration_file.h"
#include "platform/linux/durable_file.h"
#include "platform/quoted_text.h"

#include <cerrno>
#include <sstream>
#include <system_error>

namespace tallowmere {
namespace {

constexpr std::string_view element = "[]";

} // namespace

std::map<std::string, SettingsFile::Value> SettingsFile::read() const {
  std::map<std::string, Value> values;
  if (const auto file = location_()) {
    std::istringstream in(readConfiguration(*file, refused_).value_or(""));
    std::string line;
    while (std::getline(in, line)) {
      const auto equals = line.find('=');
      if (equals == std::string::npos) continue;
      std::string key = line.substr(0, equals);
      const std::string value = line.substr(equals + 1);
      if (value == "true" || value == "false") {
        values[key] = value == "true";
        continue;
      }
      auto text = unquotedText(value);
      if (!text) continue;
      if (key.ends_with(element)) {
        key.resize(key.size() - element.size());
        auto* list = std::get_if<std::vector<std::string>>(&values[key]);
        if (!list) list = &values[key].emplace<std::vector<std::string>>();
        list->push_back(std::move(*text));
      } else {
        values[key] = std::move(*text);
      }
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

void SettingsFile::write(const std::map<std::string, Value>& values) const {
  const auto file = location_();
  if (!file) throw std::system_error(ENOENT, std::generic_category(), "no home folder");
  std::string text;
  for (const auto& [key, value] : values) {
    if (const auto* flag = std::get_if<bool>(&value)) {
      text += key + '=' + (*flag ? "true" : "false") + '\n';
    } else if (const auto* words = std::get_if<std::string>(&value)) {
      text += key + '=' + quotedText(*words) + '\n';
    } else {
      for (const auto& each : std::get<std::vector<std::string>>(value))
        text += key + std::string(element) + '=' + quotedText(each) + '\n';
    }
  }
  replaceFile(*file, text);
}

bool SettingsFile::value(const std::string& key) const {
  const auto values = read();
  const auto found = values.find(key);
  if (found == values.end()) return false;
  const auto* flag = std::get_if<bool>(&found->second);
  return flag && *flag;
}

std::optional<std::string> SettingsFile::text(const std::string& key) const {
  auto values = read();
  const auto found = values.find(key);
  if (found == values.end()) return std::nullopt;
  auto* words = std::get_if<std::string>(&found->second);
  if (!words) return std::nullopt;
  return std::move(*words);
}

std::vector<std::string> SettingsFile::list(const std::string& key) const {
  auto values = read();
  const auto found = values.find(key);
  if (found == values.end()) return {};
  auto* list = std::get_if<std::vector<std::string>>(&found->second);
  if (!list) return {};
  return std::move(*list);
}

void SettingsFile::store(const std::string& key, std::optional<Value> value) {
  // A key with a line break, "=" or the list's mark could not be read back as itself.
  if (key.empty() || key.find_first_of("=\n") != std::string::npos || key.ends_with(element))
    throw std::system_error(EINVAL, std::generic_category(), key);
  unsaved_[key] = std::move(value);
  write(read());
  unsaved_.clear();
}

void SettingsFile::set(const std::string& key, bool value) {
  store(key, value);
}

void SettingsFile::setText(const std::string& key, const std::string& value) {
  store(key, value);
}

void SettingsFile::setList(const std::string& key, const std::vector<std::string>& values) {
  if (values.empty()) {
    remove(key);
    return;
  }
  store(key, values);
}

void SettingsFile::remove(const std::string& key) {
  if (!read().contains(key)) return;
  store(key, std::nullopt);
}

} // namespace tallowmere
