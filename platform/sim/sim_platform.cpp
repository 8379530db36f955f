#include "platform/sim/sim_platform.h"

namespace tallowmere {

SimPlatform::SimPlatform(const std::string& temporaryFolder) {
  desktop.setScreens({{{{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}}});
  desktop.setTrusted(true);
  services.setTemporaryFolder(temporaryFolder);
}

} // namespace tallowmere
