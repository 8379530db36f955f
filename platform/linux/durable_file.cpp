#include "platform/linux/durable_file.h"

#include "platform/posix/file_contents.h"
#include "platform/posix/file_descriptor.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace tallowmere {
namespace {

std::system_error platformError(const std::string& what) {
  return std::system_error(errno, std::generic_category(), what);
}

} // namespace

void replaceFile(const std::string& path, const std::string& text) {
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash);
  std::error_code made;
  std::filesystem::create_directories(folder, made);
  if (made) throw std::system_error(made, folder);

  std::string temporary = path + ".XXXXXX";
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
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const auto error = platformError(path);
    ::unlink(temporary.c_str());
    throw error;
  }
  // The rename lasts once the folder's entry is on the disk too.
  const FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory) ::fsync(directory.get());
}

} // namespace tallowmere
