#include "platform/linux/settings_file.h"

#include "platform/linux/configuration_file.h"
#include "platform/posix/file_contents.h"
#include "platform/posix/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>

namespace tallowmere {
namespace {

std::system_error platformError(const std::string& what) {
  return std::system_error(errno, std::generic_category(), what);
}

} // namespace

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
  const std::string folder = file->substr(0, file->rfind('/'));
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) throw std::system_error(made, folder);
  std::string text;
  for (const auto& [key, value] : values)
    text += key + '=' + (value ? "true" : "false") + '\n';

  // Written whole beside the old file, made durable and renamed over it, so that neither a
  // crash nor a power cut ever leaves half of it.
  std::string temporary = *file + ".XXXXXX";
  {
    const FileDescriptor out(::mkostemp(temporary.data(), O_CLOEXEC));
    if (!out) throw platformError(folder);
    try {
      writeAll(out.get(), text);
      if (::fsync(out.get()) != 0) throw platformError(temporary);
    } catch (...) {
      ::unlink(temporary.c_str());
      throw;
    }
  }
  if (::rename(temporary.c_str(), file->c_str()) != 0) {
    const auto error = platformError(*file);
    ::unlink(temporary.c_str());
    throw error;
  }
  // The rename lasts once the folder's entry is on the disk too.
  const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory) ::fsync(directory.get());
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
