#include "platform/posix/link_target.h"

#include "platform/system_error.h"

#include <unistd.h>

namespace tallowmere {

std::string readLinkAt(int folder, const char* name, std::size_t hint) {
  // One byte more than expected, so that a target that fills the buffer is known to be whole.
  std::string target(hint + 1, '\0');
  for (;;) {
    const ssize_t got = ::readlinkat(folder, name, target.data(), target.size());
    if (got < 0) throwErrno();
    if (static_cast<std::size_t>(got) < target.size()) {
      target.resize(static_cast<std::size_t>(got));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

} // namespace tallowmere
