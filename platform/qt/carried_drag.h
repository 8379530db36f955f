#pragma once

#include "platform/drag_info.h"
#include "platform/url.h"

#include <QByteArray>
#include <QPointF>

#include <cstddef>
#include <vector>

class QMimeData;

namespace tallowmere {

// What a drag carries, read once as it enters: a drag's contents do not change on the way,
// and the drop data cannot always be read again later in the drag.
struct Carried {
  std::size_t items = 0;
  std::vector<Url> files;  // of this machine, in order
  std::size_t foreign = 0; // URLs that name no file of this machine
};

Carried carriedBy(const QMimeData* data);
// The same from the bytes of a text/uri-list entry.
Carried carriedByUriList(const QByteArray& list);

// The drag as a panel's view sees it, at a position of the panel (Qt's top-left pixels).
class CarriedDragInfo final : public DragInfo {
public:
  CarriedDragInfo(const Carried& carried, DragOperationMask source, QPointF at, double height,
                  const Rect& view)
      : carried_(carried), source_(source), at_(at), height_(height), view_(view) {}

  Point draggingLocation() const override { return {at_.x(), height_ - at_.y()}; }
  Point convertToView(Point p) const override {
    return {p.x - view_.minX(), height_ - p.y - view_.minY()};
  }
  std::size_t itemCount() const override { return carried_.items; }
  bool offersFileURL() const override { return !carried_.files.empty(); }
  DragOperationMask sourceOperationMask() const override { return source_; }
  std::vector<Url> readFileURLs() override { return carried_.files; }

private:
  const Carried& carried_;
  DragOperationMask source_;
  QPointF at_;
  double height_;
  Rect view_;
};

} // namespace tallowmere
