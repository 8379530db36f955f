#include "platform/linux/configuration_file.h"

#include "platform/posix/file_contents.h"
#include "platform/posix/file_descriptor.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

namespace tallowmere {

namespace {

std::string largerThan(std::size_t limit) {
  if (limit % (1024 * 1024) == 0) return "larger than " + std::to_string(limit >> 20) + " MiB";
  if (limit % 1024 == 0) return "larger than " + std::to_string(limit >> 10) + " KiB";
  return "larger than " + std::to_string(limit) + " bytes";
}

} // namespace

std::optional<std::string> readConfiguration(const std::string& path, std::atomic<bool>& told,
                                             std::size_t limit) {
  const auto refuse = [&](const char* why) -> std::optional<std::string> {
    if (!told.exchange(true))
      std::fprintf(stderr, "tallowmere: %s is ignored: %s\n", path.c_str(), why);
    return std::nullopt;
  };
  // Not blocking, so that a FIFO's open returns for fstat to refuse it.
  const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
  if (!file) {
    if (errno == ENOENT || errno == ENOTDIR) return std::nullopt;
    return refuse(std::strerror(errno));
  }
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return refuse(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) return refuse("not a regular file");
  if (status.st_size < 0 || static_cast<std::size_t>(status.st_size) > limit)
    return refuse(largerThan(limit).c_str());
  std::string text;
  try {
    // The file may grow while it is read: one byte beyond the limit tells.
    text = readUpTo(file.get(), limit + 1);
  } catch (const std::system_error& error) {
    return refuse(error.code().message().c_str());
  }
  if (text.size() > limit) return refuse(largerThan(limit).c_str());
  return text;
}

} // namespace tallowmere
