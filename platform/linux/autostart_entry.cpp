#include "platform/linux/autostart_entry.h"

#include <cerrno>
#include <sstream>
#include <string_view>
#include <system_error>

namespace tallowmere {
namespace {

// The characters that the desktop entry's Exec key takes only inside double quotes.
constexpr std::string_view reserved = " \t\"'\\><~|&;$*?#()`";

std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// One argument of an Exec line, before the value's own escapes.
std::string argument(const std::string& word) {
  std::string quoted;
  const bool quote = word.find_first_of(reserved) != std::string::npos;
  for (const char c : word) {
    if (quote && (c == '"' || c == '`' || c == '$' || c == '\\')) quoted += '\\';
    quoted += c;
    // A lone "%" would start a field code.
    if (c == '%') quoted += '%';
  }
  return quote ? '"' + quoted + '"' : quoted;
}

// A string value: its backslashes doubled.
std::string value(const std::string& text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

} // namespace

std::string autostartEntry(const std::string& program) {
  for (const char c : program) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
      throw std::system_error(EINVAL, std::generic_category(), "autostart entry");
  }
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Tallowmere\n"
         "Exec=" +
         value(argument(program)) +
         "\n"
         "Icon=tallowmere\n"
         "Terminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
}

bool autostartEnabled(const std::string& text) {
  std::istringstream in(text);
  std::string line;
  bool entry = false; // within the [Desktop Entry] group
  while (std::getline(in, line)) {
    const std::string_view view = trimmed(line);
    if (view.starts_with('[')) {
      entry = view == "[Desktop Entry]";
      continue;
    }
    const auto equals = view.find('=');
    if (!entry || equals == std::string_view::npos) continue;
    const std::string_view key = trimmed(view.substr(0, equals));
    const std::string_view set = trimmed(view.substr(equals + 1));
    if (key == "Hidden" && set == "true") return false;
    if (key == "X-GNOME-Autostart-enabled" && set == "false") return false;
  }
  return true;
}

std::vector<std::string> systemAutostartFolders(const std::optional<std::string>& configDirs) {
  std::vector<std::string> folders;
  std::istringstream in(configDirs.value_or(""));
  std::string folder;
  while (std::getline(in, folder, ':')) {
    while (folder.size() > 1 && folder.back() == '/')
      folder.pop_back();
    if (folder.starts_with('/')) folders.push_back(folder + "/autostart");
  }
  if (folders.empty()) folders.push_back("/etc/xdg/autostart");
  return folders;
}

} // namespace tallowmere
