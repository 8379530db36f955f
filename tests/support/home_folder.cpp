#include "tests/support/home_folder.h"

#include "platform/linux/linux_services.h"

namespace tallowmere::testing {

std::optional<std::string> sessionHomeFolder() {
  return LinuxServices().homeFolder();
}

} // namespace tallowmere::testing
