#pragma once

#include "platform/loop.h"
#include "platform/panels.h"
#include "platform/url.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere {

// What a simulated drag carries: the drag as a destination reads it.
struct SimDragContents {
  std::size_t items = 1;
  bool fileURL = true;
  DragOperationMask sourceMask = DragOperation::copy | DragOperation::generic | DragOperation::move;
  std::vector<std::string> uris; // the addresses of the text/uri-list, one for each entry
};

// Panels that a test inspects, and a drag that a test moves over them on the loop's
// virtual time. The topmost visible panel under the drag receives its callbacks; while the
// pointer rests on a view that wants them, updates repeat every `periodicInterval`.
class SimPanels final : public Panels {
public:
  static constexpr double periodicInterval = 0.05;

  class SimPanel;

  // The loop must outlive these panels, and these panels every panel they made.
  explicit SimPanels(Loop& loop);
  ~SimPanels() override;

  std::unique_ptr<Panel> makeFloatingCard(std::shared_ptr<PanelView> view, const Rect& frame,
                                          const PanelSettings& settings) override;

  // Live panels, in the order they were made.
  std::vector<SimPanel*> panels() const;

  // A drag from another application arrives at this screen point.
  void beginDrag(SimDragContents contents, Point at);
  void moveDrag(Point to);
  // The button comes up: a view that offered an operation is asked to prepare and then to
  // perform; one that offered none sees the drag leave. The last view the drag entered is
  // told it ended. True when a view took the drop.
  bool drop();
  bool dragging() const { return drag_.has_value(); }
  // What the view under the drag offered last; none over no view.
  DragOperationMask offered() const;

private:
  class Info;
  struct Drag {
    SimDragContents contents;
    Point at;
    std::uint64_t over = 0; // id of the panel under the drag, 0 for none
    DragOperationMask offered = DragOperation::none;
    std::weak_ptr<PanelView> entered;
    std::shared_ptr<Timer> periodic;
  };

  SimPanel* find(std::uint64_t id) const;
  SimPanel* under(Point at) const;
  void track();
  void update();
  void leave();
  void forget(SimPanel& panel);
  void raise(SimPanel& panel);

  Loop& loop_;
  std::uint64_t nextId_ = 1;
  std::vector<SimPanel*> live_;   // creation order
  std::vector<SimPanel*> zOrder_; // topmost last
  std::optional<Drag> drag_;
};

class SimPanels::SimPanel final : public Panel {
public:
  SimPanel(SimPanels& owner, std::uint64_t id, std::shared_ptr<PanelView> view, const Rect& frame,
           PanelSettings settings);
  ~SimPanel() override;

  Rect frame() const override { return frame_; }
  void setFrame(const Rect& frame, bool display) override;
  void hide() override;
  void showWithoutActivating() override;
  Rect rectToScreen(const Rect& inView) const override;
  void setNeedsDisplay() override { ++redisplays_; }

  std::uint64_t id() const { return id_; }
  const std::shared_ptr<PanelView>& view() const { return view_; }
  const PanelSettings& settings() const { return settings_; }
  bool visible() const { return visible_; }
  // Requests to draw again, and frame changes that drew at once.
  std::size_t redisplays() const { return redisplays_; }
  std::size_t displays() const { return displays_; }

private:
  SimPanels& owner_;
  std::uint64_t id_;
  std::shared_ptr<PanelView> view_;
  Rect frame_;
  PanelSettings settings_;
  bool visible_ = false;
  std::size_t redisplays_ = 0;
  std::size_t displays_ = 0;
};

} // namespace tallowmere
