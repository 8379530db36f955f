#include "platform/sim/sim_platform.h"

#include <utility>

namespace tallowmere {

SimPlatform::SimPlatform(const std::string& temporaryFolder, std::optional<std::string> homeFolder)
    : fs(std::move(homeFolder)) {
  desktop.setScreens({{{{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}}});
  desktop.setTrusted(true);
  services.setTemporaryFolder(temporaryFolder);
}

} // namespace tallowmere
