#include "bench/page_cache.h"

#include "platform/posix/file_descriptor.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <unistd.h>

namespace tallowmere::bench {
namespace {

constexpr const char* dropControl = "/proc/sys/vm/drop_caches";

std::optional<std::string>& refusal() {
  static std::optional<std::string> reason = []() -> std::optional<std::string> {
    if (::geteuid() != 0) return "not root: /proc/sys/vm/drop_caches is root's";
    const int fd = ::open(dropControl, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return std::string(dropControl) + " is not writable here";
    ::close(fd);
    return std::nullopt;
  }();
  return reason;
}

} // namespace

std::optional<std::string> coldUnavailable() {
  return refusal();
}

void refuseCold(const std::string& reason) {
  refusal() = reason;
}

void dropCaches() {
  ::sync();
  const int fd = ::open(dropControl, O_WRONLY | O_CLOEXEC);
  if (fd < 0) throwErrno();
  const FileDescriptor control(fd);
  if (::write(control.get(), "3\n", 2) != 2) throwErrno();
}

} // namespace tallowmere::bench
