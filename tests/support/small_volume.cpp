#include "tests/support/small_volume.h"

#include "tests/support/temporary_folder.h"

#include <sys/mount.h>

namespace tallowmere::testing {

SmallVolume::SmallVolume(const std::string& at, std::size_t kilobytes) : at_(at) {
  makeFolders(at);
  const std::string options = "size=" + std::to_string(kilobytes) + "k";
  mounted_ = ::mount("tallowmere-test", at.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

SmallVolume::~SmallVolume() {
  if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
}

} // namespace tallowmere::testing
