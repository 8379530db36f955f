#include "platform/file_system.h"

#include <unistd.h>

namespace tallowmere {

PinnedFolder::~PinnedFolder() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

} // namespace tallowmere
