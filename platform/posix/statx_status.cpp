#include "platform/posix/statx_status.h"

#include <sys/sysmacros.h>

namespace tallowmere {

FileStatus fromStatx(const struct statx& x) {
  FileStatus status;
  status.mode = x.stx_mode;
  status.device = makedev(x.stx_dev_major, x.stx_dev_minor);
  status.node = x.stx_ino;
  status.size = static_cast<std::int64_t>(x.stx_size);
  if (x.stx_mask & STATX_BTIME) status.birth = {x.stx_btime.tv_sec, x.stx_btime.tv_nsec};
  status.modified = {x.stx_mtime.tv_sec, x.stx_mtime.tv_nsec};
  status.changed = {x.stx_ctime.tv_sec, x.stx_ctime.tv_nsec};
  status.mountRoot = (x.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
  return status;
}

} // namespace tallowmere
