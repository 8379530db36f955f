#pragma once

#include "app/destination_rows.h"
#include "app/outcome_preview.h"
#include "cards/card_owner.h"
#include "cards/destination.h"
#include "cards/destinations_card.h"
#include "cards/listing_rows.h"
#include "filing/listing.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/geometry.h"
#include "platform/loop.h"
#include "platform/panels.h"
#include "platform/url.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// The cascade of cards down a folder tree: the cards and their panels, where they stand, and
// the timers that open and close them. It is the cards' owner; what a drop may do and the
// transfer itself it asks of the controller through its slots. Main thread only. Owned
// through a shared_ptr, so that the cards, the timers and the listings can hold it weakly.
//
// Its life, one state at a time:
//   closed   -> open      probeOpen on a screen: the first card opens beside the point and the
//                         watcher follows the held button (where the desktop tells neither
//                         pointer nor buttons, the panels' drag events do: a drag that left
//                         them all closes the cascade after unseenDragGrace, a drop on them
//                         off the rows at once).
//   open     -> open      probeOpen again while no card stands (none had room, say).
//   open     -> released  the watcher sees the button up: the cascade closes after a moment
//                         unless a card is hovered.
//   released -> open      probeOpen while no card stands.
//   open     -> filing    a drop is taken: the cascade closes while a slow transfer still
//   released -> filing    runs, else a moment after the item was filed; until then a card
//                         may take another drop once the transfer is back.
//   any      -> closed    closeTree: the pointer drifted off or left the cards, the button
//                         went up, the first folder was empty, the drop was done or failed,
//                         the controller stopped watching.
class Cascade final : public CardOwner, public std::enable_shared_from_this<Cascade> {
  struct Key {
    explicit Key() = default;
  };

public:
  enum class State { closed, open, released, filing };

  // The loop, desktop, panels and file system must outlive the cascade and the work it queues.
  static std::shared_ptr<Cascade> create(Loop& loop, Desktop& desktop, Panels& panels,
                                         FileSystem& fs);
  Cascade(Key, Loop& loop, Desktop& desktop, Panels& panels, FileSystem& fs);
  ~Cascade() override;

  // A folder lies under the held pointer at the point (screen coordinates): its card opens
  // beside the point, unless the controller is busy or cards stand already.
  void probeOpen(const Url& folder, Point at);
  // The drag entered the edge zone at the point (screen coordinates): the Destinations card
  // opens beside it, unless the controller is busy or cards stand already. Off the main
  // thread the card's groups are gathered from the folders given and from the open windows'
  // folders that each source reads, in their order, each on a queue of its own since one may
  // block; the card waits for those no longer than openWindowsWait and opens with what came
  // by then. A row's own folder is the root of what lies below.
  using OpenWindows = std::function<std::vector<std::string>()>;
  static constexpr double openWindowsWait = 0.15;
  static constexpr const char* openWindowsLabel = "local.tallowmere.open-windows";
  // Where only the cards' own drag events tell where the drag is (a Wayland session), how long
  // a drag that left every card and the zone may take to come back before the cascade closes:
  // by then it was most likely dropped elsewhere, which no event tells. The delay of a card
  // the drag left, so that both feel alike; it covers the Destinations card's wait for the
  // open windows and the crossing from the zone to the card.
  static constexpr double unseenDragGrace = 0.42;
  void zoneOpen(Point at, std::vector<Url> pinned, std::vector<Url> recent,
                std::vector<OpenWindows> openWindows);
  // The transfer of the taken drop came back: the close that waited for a slow one stops.
  void transferReturned();
  // The drag left the edge zone, or ended there without a drop that a card took.
  void zoneLeft();
  void zoneEnded();
  // The taken drop was filed: a card of files in the destination shows the item first, and
  // the cascade closes after a moment.
  void filed(const Url& destination, const Url& output);

  // What the cards ask.
  DragOperationMask operation(DragInfo& info) override;
  void hover(Destination& card, std::optional<Destination::Hit> hit) override;
  void dragOver(Destination& card) override;
  void exit(Destination& card) override;
  bool accept(const Url& item, const Url& destination, DragOperationMask operation) override;
  void closeTree() override;
  bool completed() const override { return state_ == State::filing; }
  void truncate(int keep) override;

  State state() const { return state_; }
  // The cards from the first down, each with its panel at the same place.
  const std::vector<std::shared_ptr<Destination>>& views() const { return views_; }
  const std::vector<std::unique_ptr<Panel>>& panels() const { return panels_; }
  // The card the drag is over; null when none.
  const Destination* current() const { return current_; }
  // The side the next card opens on.
  bool leftward() const { return leftward_; }
  // The cascade began at the edge zone.
  bool fromZone() const { return zone_; }
  // A hovered row waits to open its card.
  bool dwelling() const { return dwell_ && dwell_->valid(); }

  // The controller's slots, each called on the main thread.
  // True while a transfer or an undo runs: nothing opens, nothing is offered or taken.
  std::function<bool()> busy = [] { return false; };
  // The operation to offer a drag over an open cascade; none refuses it.
  std::function<DragOperationMask(DragInfo& info)> offer;
  // Files the item into the destination, a folder below root, off the main thread. The
  // cascade hears back through transferReturned and filed, or closeTree.
  std::function<void(const Url& item, const Url& destination, const Url& root, bool move)> file;
  // A status text.
  std::function<void(const std::string& text)> note;
  // A drop refused before any transfer started, in the words of the transfer's refusal.
  std::function<void(const std::string& text)> alert;
  // The dwell before a hovered row opens its card, times this: the user's hover delay.
  double dwellScale = 1;
  // Pins the folder dropped on the Destinations card's heading; true when the drop is taken.
  std::function<bool(const Url& item)> pin;
  // Where the desktop tells neither the pointer nor the buttons during another application's
  // drag (a Wayland session): the cascade follows the drag by the drag events of its cards and
  // the zone alone, and no watcher runs. Set before the first cascade opens.
  bool panelEventsOnly = false;

private:
  // Where a card stands while its folder is listed.
  struct Placement {
    bool leftward;
    double baseX;
    double x;
    double width;
    double top;
  };

  std::shared_ptr<Timer> later(double seconds, std::function<void()> action);
  bool isBusy() const;
  void say(const std::string& text);
  // A cascade starts on the screen of the point; false when no screen holds it.
  bool begin(Point at);
  // The watcher follows the held button from the opening point on.
  void watch(Point opening);
  void tickWatcher(Point opening);
  // Where only panel events tell: the drag is over one of the cascade's panels (a card, or the
  // zone as this cascade itself), or left it; once it left every one, the grace runs.
  void overPanel(const void* panel);
  void leftPanel(const void* panel);
  // Where a card at this depth stands beside the rectangle (screen coordinates); none when it
  // has no room.
  std::optional<Placement> place(const Rect& beside, std::size_t depth);
  // The card joins the cascade hidden, at its place, until its rows are given.
  void add(const std::shared_ptr<Destination>& card, std::size_t depth, const Placement& placement);
  // Sizes the card with rows to them and shows it.
  void present(std::size_t depth, Destination& card, const Placement& placement, double x,
               double width);
  // Opens a card one level deeper for the folder beside the rectangle (screen coordinates).
  void show(const Url& folder, const Rect& beside);
  // Fills the card with the rows of its listing, none when it failed; false when the card
  // went meanwhile and the listing is left to the caller.
  bool listed(std::size_t depth, const std::shared_ptr<Destination>& card,
              std::shared_ptr<const ListingRows>& listing, const Placement& placement);
  struct ZoneGathering;
  void gather(const std::shared_ptr<ZoneGathering>& gathering);
  void zoneListed(const std::shared_ptr<DestinationsCard>& card, const DestinationRows& rows,
                  const Placement& placement);
  bool pinDropped(const Url& item);
  void browse(Destination& card, int index);
  // The row under the pointer shows what a release there would do.
  void preview(Destination& card, const std::optional<Destination::Hit>& hit);
  // Refuses, as the transfer would, a drop into a folder where the item's name is known to be
  // taken; true when refused.
  bool refusedUpFront(const Url& item, const Url& destination);

  Loop& loop_;
  Desktop& desktop_;
  Panels& panelMaker_;
  FileSystem& fs_;
  State state_ = State::closed;
  Url root_ = Url::file("/", true); // the folder the probe found; the tree's top unless closed
  Rect treeScreen_;
  bool leftward_ = true;
  std::vector<std::unique_ptr<Panel>> panels_;
  std::vector<std::shared_ptr<Destination>> views_;
  // One for each card, beside views_: set when the card closes, which ends its listing.
  std::vector<std::shared_ptr<std::atomic<bool>>> closed_;
  Destination* current_ = nullptr; // one of views_, or none
  std::shared_ptr<Timer> dwell_;
  std::shared_ptr<Timer> dismiss_;
  std::shared_ptr<Timer> watcher_;
  const std::shared_ptr<OutcomePreview> preview_ = OutcomePreview::create(loop_, fs_);
  bool zone_ = false; // opened at the edge zone: each first row is the root below it
  std::vector<std::shared_ptr<Queue>> openWindowQueues_; // one for each source
  const void* over_ = nullptr; // the panel the drag is over, where only panel events tell
};

} // namespace tallowmere
