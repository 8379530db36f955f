#pragma once

#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tallowmere {

// What every status read asks of statx: the basic fields and the birth time.
inline constexpr unsigned statusMask = STATX_BASIC_STATS | STATX_BTIME;

// The status that statx gave; mountRoot as far as the kernel tells it.
FileStatus fromStatx(const struct statx& x);

} // namespace tallowmere
