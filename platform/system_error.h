#pragma once

#include <cerrno>
#include <system_error>

namespace tallowmere {

// The platform's own error for an errno, described by the system's message alone.
[[noreturn]] inline void throwErrno(int code = errno) {
  throw std::system_error(code, std::generic_category());
}

} // namespace tallowmere
