#pragma once

#include "app/app.h"
#include "platform/posix/posix_file_system.h"
#include "platform/sim/sim_desktop.h"
#include "platform/sim/sim_element_tree.h"
#include "platform/sim/sim_loop.h"
#include "platform/sim/sim_panels.h"
#include "platform/sim/sim_services.h"
#include "platform/sim/sim_status_bar.h"
#include "platform/sim/sim_windows.h"
#include "tests/support/home_folder.h"
#include "tests/support/state_folder.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tallowmere::testing {

// The real App on the simulated desktop, with real folders in a fresh temporary folder. One
// screen of 1440 by 900 points whose visible frame leaves 25 points at the top; setup was
// completed earlier.
class AppTest : public ::testing::Test {
protected:
  AppTest() {
    desktop.setScreens({{{{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}}});
    desktop.setTrusted(true);
    services.setTemporaryFolder(tmp.path());
    // A user who finished the setup earlier; the setup tests remove the mark.
    services.setBoolDefault("setupComplete", true);
  }

  // A finished drop holds the controller until its cascade closes; close it so that the
  // controller goes with the test.
  ~AppTest() override {
    if (app) app->closeTree();
  }

  // The App as launched; set up the platform first.
  App& launch() {
    app = App::create({loop, desktop, tree, fs, panels, bar, services, windows});
    app->applicationDidFinishLaunching();
    return *app;
  }

  // The folder with these subfolders (and files, given with a dot in their name).
  Url tree_(const std::string& folder, const std::vector<std::string>& entries) {
    makeFolders(tmp / folder);
    for (const auto& entry : entries) {
      if (entry.find('.') != std::string::npos)
        writeFile(tmp / folder + "/" + entry);
      else
        makeFolders(tmp / folder + "/" + entry);
    }
    return Url::file(tmp / folder, true);
  }

  // A drag held at the point, over which the probe found the folder: the first card opens
  // and its listing arrives.
  void openAt(const Url& folder, Point at) {
    desktop.press(at);
    app->probeOpen(folder, at);
    loop.drain();
  }

  Rect frameOf(std::size_t depth) const { return app->panels.at(depth)->frame(); }
  Destination& card(std::size_t depth) const { return *app->views.at(depth); }
  // The screen rectangle of a row of a shown card.
  Rect rowOnScreen(std::size_t depth, int row) const {
    return app->panels.at(depth)->rectToScreen(card(depth).rowFrame(row));
  }
  // Hovers a row long enough for its card to open, and lets the listing arrive.
  void dwellOn(std::size_t depth, int row) {
    app->hover(card(depth), Destination::Hit::row(row));
    loop.advance(0.2);
    loop.drain();
  }
  std::string tooltip() const { return bar.item()->tooltip(); }

  StateFolder state;
  TemporaryFolder tmp;
  SimLoop loop;
  SimDesktop desktop;
  SimElementTree tree;
  PosixFileSystem fs{sessionHomeFolder()};
  SimPanels panels{loop};
  SimStatusBar bar;
  SimServices services;
  SimWindows windows;
  std::shared_ptr<App> app;
};

} // namespace tallowmere::testing
