#pragma once

#include "cards/card.h"
#include "cards/row.h"
#include "cards/rows.h"
#include "platform/image.h"
#include "platform/loop.h"
#include "platform/url.h"

#include <limits>
#include <optional>
#include <vector>

namespace tallowmere {

// The card of one folder of the cascade: a strip for the folder itself, then a page of its
// subfolders (or of some of its files, as detail rows), and a drop target for one file URL.
// The controller fills it and drives its selection; the card pages, draws and hit-tests.
// Geometry is in the card's flipped coordinates. The loop must outlive the card.
class Destination : public Card {
public:
  // What lies under a point: a row by its index into `rows`, or the strip.
  class Hit {
  public:
    enum class Kind { row, currentFolder };
    static Hit row(int index) { return Hit(Kind::row, index); }
    static Hit currentFolder() { return Hit(Kind::currentFolder, 0); }
    Kind kind() const { return kind_; }
    // The row's index; 0 for the strip.
    int index() const { return index_; }
    bool operator==(const Hit&) const = default;

  private:
    Hit(Kind kind, int index) : kind_(kind), index_(index) {}
    Kind kind_;
    int index_;
  };

  // The least time between two rows scrolled by a pointer resting in a band.
  static constexpr double autoScrollInterval = 0.13;
  // The width of the column that says what a release on a row would do.
  static constexpr double outcomeWidth = 56;

  Destination(std::weak_ptr<CardOwner> owner, Loop& loop);

  int depth = -1;            // level in the cascade, 0 for the first card
  std::optional<Url> folder; // the folder listed; set before rows are given
  // Made as they are shown: a card of a huge folder makes only the rows it draws and hits.
  Rows rows;
  int page = 12; // rows visible at once
  Image folderIcon = Image::forContentType(ContentType::folder);
  Image documentIcon = Image::forContentType(ContentType::data);

  // Setting these to a new value redraws the card.
  std::optional<int> selected() const { return selected_; }
  void setSelected(std::optional<int> index);
  bool overCurrentFolder() const { return overCurrentFolder_; }
  void setOverCurrentFolder(bool over);
  bool active() const { return active_; }
  void setActive(bool active);

  // The first visible row; it changes only by scrolling.
  int offset() const { return offset_; }
  // When the card last scrolled by itself during a drag (uptime); the distant past at first.
  double lastScroll() const { return lastScroll_; }

  bool scrollable() const;
  double padding() const;
  double stripHeight() const;
  double panelHeight() const;
  Rect rowFrame(int index) const;
  Image nextArrow() const;

  std::optional<Hit> hit(Point at) const;
  // The folder a hit stands for; none for no hit.
  std::optional<Url> target(const std::optional<Hit>& hit) const;
  // Moves the visible window by `step` rows, within the rows; closes the deeper cards and
  // clears the selection when it moves.
  void scroll(int step);

  void scrollWheel(const WheelEvent& event) override;
  void draw(Canvas& canvas, const Rect& dirty) override;

  bool wantsPeriodicDraggingUpdates() const override { return true; }
  DragOperationMask draggingEntered(DragInfo& info) override;
  DragOperationMask draggingUpdated(DragInfo& info) override;
  void draggingExited(DragInfo& info) override;
  bool prepareForDragOperation(DragInfo& info) override;
  bool performDragOperation(DragInfo& info) override;
  void draggingEnded(DragInfo& info) override;

private:
  int count() const { return static_cast<int>(rows.size()); }
  // One past the last visible row.
  int end() const;
  bool completed() const;
  std::optional<Url> targetAt(DragInfo& info) const;
  void drawRow(Canvas& canvas, int index, bool completed);
  Rect outcomeColumn(const Row& row, const Rect& frame) const;

  Loop& loop_;
  std::optional<int> selected_;
  bool overCurrentFolder_ = false;
  bool active_ = false;
  int offset_ = 0;
  double lastScroll_ = -std::numeric_limits<double>::infinity();
};

} // namespace tallowmere
