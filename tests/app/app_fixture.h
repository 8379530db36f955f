#pragma once

#include "app/app.h"
#include "platform/sim/sim_platform.h"
#include "tests/support/home_folder.h"
#include "tests/support/state_folder.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace tallowmere::testing {

// The item of the menu with this title; null when there is none.
inline std::shared_ptr<MenuItem> titled(const Menu& menu, const std::string& title) {
  for (const auto& item : menu.items) {
    if (!item->separator && item->title == title) return item;
  }
  return nullptr;
}

// The real App on the simulated desktop, with real folders in a fresh temporary folder. One
// screen of 1440 by 900 points whose visible frame leaves 25 points at the top; setup was
// completed earlier.
class AppTest : public ::testing::Test {
protected:
  AppTest() {
    // A user who finished the setup earlier; the setup tests remove the mark.
    services.setBoolDefault("setupComplete", true);
  }

  // A finished drop holds its cascade until it closes; close it so that the cascade goes
  // with the test.
  ~AppTest() override {
    if (app) app->cascade().closeTree();
  }

  // The App as launched, first in its session; set up the platform first.
  App& launch() {
    launches.claim();
    app =
        App::create({loop, desktop, tree, fs, panels, bar, services, windows, &launches, session});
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
    app->cascade().probeOpen(folder, at);
    loop.drain();
  }

  // Work that keeps the controller busy: a copy of a file of its own, dropped into the folder
  // on the open cascade, waits in the held global queue until finishWork().
  void holdWork(const Url& into) {
    writeFile(tmp / "held.txt", "held");
    loop.hold(SimLoop::globalLabel);
    ASSERT_TRUE(app->cascade().accept(Url::file(tmp / "held.txt"), into, DragOperation::copy));
  }
  // As holdWork, with no cascade open: it opened for the drop and closed again.
  void holdWorkWithoutCascade() {
    const Url work = tree_("work", {"Into"});
    openAt(work, {400, 500});
    holdWork(work.appendingFolder("Into"));
    app->cascade().closeTree();
    desktop.release();
  }
  void finishWork() {
    loop.release(SimLoop::globalLabel);
    loop.drain();
  }

  Rect frameOf(std::size_t depth) const { return app->cascade().panels().at(depth)->frame(); }
  Destination& card(std::size_t depth) const { return *app->cascade().views().at(depth); }
  // The screen rectangle of a row of a shown card.
  Rect rowOnScreen(std::size_t depth, int row) const {
    return app->cascade().panels().at(depth)->rectToScreen(card(depth).rowFrame(row));
  }
  // Hovers a row long enough for its card to open, and lets the listing arrive.
  void dwellOn(std::size_t depth, int row) {
    app->cascade().hover(card(depth), Destination::Hit::row(row));
    loop.advance(0.2);
    loop.drain();
  }
  std::string tooltip() const { return bar.item()->tooltip(); }
  const std::string& diagnostics() const { return app->statusMenu().diagnostics(); }
  // The item of the status menu with this title, as the user sees it on opening the menu;
  // throws std::invalid_argument when there is none.
  const MenuItem& menuItem(const std::string& title) {
    const auto item = titled(bar.item()->open(), title);
    if (!item) throw std::invalid_argument("no menu item " + title);
    return *item;
  }

  StateFolder state;
  TemporaryFolder tmp;
  SimPlatform sim{tmp.path(), sessionHomeFolder()};
  SimLoop& loop = sim.loop;
  SimDesktop& desktop = sim.desktop;
  SimElementTree& tree = sim.tree;
  PosixFileSystem& fs = sim.fs;
  SimPanels& panels = sim.panels;
  SimStatusBar& bar = sim.bar;
  SimServices& services = sim.services;
  SimWindows& windows = sim.windows;
  SimLaunchChannel& launches = sim.launches;
  // The session the App is launched in.
  DisplaySession session = DisplaySession::x11;
  std::shared_ptr<App> app;
};

} // namespace tallowmere::testing
