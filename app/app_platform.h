#pragma once

#include "app/destination_lists.h"
#include "platform/desktop.h"
#include "platform/display_session.h"
#include "platform/element_tree.h"
#include "platform/file_system.h"
#include "platform/launch_channel.h"
#include "platform/loop.h"
#include "platform/panels.h"
#include "platform/services.h"
#include "platform/status_item.h"
#include "platform/windows.h"

namespace tallowmere {

// The one set of implementations that the program runs on: the real desktop in main(), the
// simulated one in tests and the demo. Everything must outlive the App.
struct AppPlatform {
  Loop& loop;
  Desktop& desktop;
  ElementTree& tree;
  FileSystem& fs;
  Panels& panels;
  StatusBar& statusBar;
  Services& services;
  Windows& windows;
  // Where later launches of the program send their requests; none when it takes none.
  LaunchChannel* launches = nullptr;
  // What the session lets the program see of other applications' drags.
  DisplaySession session = DisplaySession::x11;
};

} // namespace tallowmere
