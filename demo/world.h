#pragma once

#include "app/app.h"
#include "platform/sim/sim_file_manager.h"
#include "platform/sim/sim_hand.h"
#include "platform/sim/sim_platform.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace tallowmere {

// The whole program on the simulated desktop over real folders: the real App, probe, hit
// resolution, cards and filing engine, with a file-manager window and a hand to drag from
// it. Time is virtual; every step says how long it takes. Its parts are the simulated
// desktop's own (world.loop, world.desktop, ...).
class World : public SimPlatform {
public:
  static constexpr std::int32_t fileManagerPid = 4242;

  // A desktop of one 1440 × 900 screen, trust granted, the temporary folder as given, setup
  // completed earlier; the App launched.
  explicit World(const std::string& temporaryFolder);
  World(const World&) = delete;
  World& operator=(const World&) = delete;
  ~World();

  // The file manager shows the folder and comes to the front.
  void showFolder(const Url& folder);
  // Runs the work of every queue and the timers due now, until nothing is left to do.
  void settle();
  // Lets time pass in small steps, running queued work as it comes.
  void wait(double seconds);
  // Presses on the item and drags it onto another item of the window, resting there until
  // the first card has opened (or `patience` has passed).
  void dragOnto(const std::string& item, const std::string& folder, double patience = 1);
  // Moves the dragged item onto a row of the card at depth, resting there as long as asked.
  void rest(std::size_t depth, const std::string& row, double seconds);
  // Releases the button where the hand is; true when a card took the drop.
  bool release();
  // The row's centre on the screen; throws std::invalid_argument when the card or row is
  // not there.
  Point rowCentre(std::size_t depth, const std::string& row) const;
  // The status text, as the menu's first line shows it.
  const std::string& status() const { return app->statusMenu().diagnostics(); }
  // Called with each status text and the virtual time it was seen at, the texts that came
  // and went within one step included.
  std::function<void(double at, const std::string& text)> onStatus;

  std::shared_ptr<App> app;
  std::optional<SimFileManager> files;
  std::optional<SimHand> hand;

private:
  void watchStatus();
  std::size_t seen_ = 0; // status texts reported so far
};

} // namespace tallowmere
