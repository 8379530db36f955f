#pragma once

#include "platform/desktop.h"
#include "platform/geometry.h"
#include "platform/panels.h"
#include "platform/status_item.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tallowmere {

// The screen edge where the zone stands, or none.
enum class Edge { left, right, top, bottom, off };

// A thin drop target on the middle third of one edge of the primary screen. Where held drags
// are watched it shows only while a drag that offers files, or may, is held; where they cannot be,
// it stays as a strip too thin to be in the way that still takes the drag. A drag of one file that
// enters it asks for the Destinations card. Main thread only. Owned through a shared_ptr, so that
// its view can hold it weakly.
class EdgeZone : public std::enable_shared_from_this<EdgeZone> {
  struct Key {
    explicit Key() = default;
  };

public:
  static constexpr double thickness = 6;
  static constexpr double stripThickness = 2;

  // The desktop and panels must outlive the zone.
  static std::shared_ptr<EdgeZone> create(Desktop& desktop, Panels& panels);
  EdgeZone(Key, Desktop& desktop, Panels& panels);
  EdgeZone(const EdgeZone&) = delete;
  EdgeZone& operator=(const EdgeZone&) = delete;
  ~EdgeZone();

  Edge edge() const { return edge_; }
  void setEdge(Edge edge);
  // Whether held drags can be watched, and whether the zone is wanted at all (not paused).
  void follow(bool dragsWatched, bool active);

  // On the screen now.
  bool shown() const;
  // Where it stands on the screen; none while hidden.
  std::optional<Rect> frame() const;
  // The 2-point strip that stays, rather than the zone of a watched drag.
  bool strip() const { return !watched_; }
  // The panel that shows it; null while hidden.
  const Panel* panel() const { return panel_.get(); }
  // The submenu that chooses the edge.
  std::shared_ptr<Menu> menu();

  // The controller's slots, each called on the main thread.
  // True while a held drag offers files, or may.
  std::function<bool()> fileDragHeld;
  // A drag of one file entered the zone at the point (screen coordinates), or moved over it.
  std::function<void(Point at)> entered;
  // The drag left the zone, or ended over it.
  std::function<void()> left;
  std::function<void()> ended;
  // The user chose an edge in the menu.
  std::function<void(Edge edge)> chosen;

  // What the view asks.
  void dragAt(Point at);
  void dragLeft();
  void dragEnded();
  // Looks again whether a watched drag offers files: at each look of the probe at a held
  // button, so that no timer of its own runs between drags.
  void look();

private:
  void apply();
  std::optional<Rect> place() const;
  void showAt(const Rect& frame);
  void hide();
  void markMenu();

  Desktop& desktop_;
  Panels& panels_;
  Edge edge_ = Edge::right;
  bool watched_ = false;
  bool active_ = false;
  bool shownAt_ = false;
  std::unique_ptr<Panel> panel_;
  std::shared_ptr<Menu> menu_;
  std::vector<std::pair<Edge, std::shared_ptr<MenuItem>>> items_;
};

// The stored settings of the edge, one flag a key; right when none is set.
struct EdgeSetting {
  Edge edge;
  const char* key;
};
inline constexpr EdgeSetting edgeSettings[] = {{Edge::left, "edgeZoneLeft"},
                                               {Edge::top, "edgeZoneTop"},
                                               {Edge::bottom, "edgeZoneBottom"},
                                               {Edge::off, "edgeZoneOff"}};

} // namespace tallowmere
