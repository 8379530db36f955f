#include "platform/posix/file_contents.h"

#include "platform/system_error.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tallowmere {

std::string readUpTo(int fd, std::size_t limit) {
  std::string text;
  char buffer[16 * 1024];
  while (text.size() < limit) {
    const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, limit - text.size()));
    if (got < 0) {
      if (errno == EINTR) continue;
      throwErrno();
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

void writeAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t put = ::write(fd, text.data() + done, text.size() - done);
    if (put < 0) {
      if (errno == EINTR) continue;
      throwErrno();
    }
    done += static_cast<std::size_t>(put);
  }
}

} // namespace tallowmere
