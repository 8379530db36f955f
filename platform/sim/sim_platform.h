#pragma once

#include "platform/posix/posix_file_system.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_element_tree.h"
#include "platform/sim/sim_launch_channel.h"
#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_panels.h"
#include "platform/sim/sim_services.h"
#include "platform/sim/sim_status_bar.h"
#include "platform/sim/sim_windows.h"

#include <optional>
#include <string>

namespace tallowmere {

// The simulated desktop that the program's tests and the demo run it on, over real files:
// virtual time, one screen of 1440 by 900 points whose visible frame leaves 25 points at the
// top, trust granted, the temporary folder and the home folder given. Each part is reached
// directly.
struct SimPlatform {
  SimPlatform(const std::string& temporaryFolder, std::optional<std::string> homeFolder);
  SimPlatform(const SimPlatform&) = delete;
  SimPlatform& operator=(const SimPlatform&) = delete;

  SimLoop loop;
  SimDesktop desktop;
  SimElementTree tree;
  PosixFileSystem fs;
  SimPanels panels{loop};
  SimStatusBar bar;
  SimServices services;
  SimWindows windows;
  SimLaunchChannel launches{loop};
};

} // namespace tallowmere
