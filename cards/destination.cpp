#include "cards/destination.h"

#include "cards/card_owner.h"
#include "cards/kit.h"
#include "platform/symbols.h"

#include <algorithm>
#include <cmath>

namespace tallowmere {
namespace {

constexpr double scrollMarkSize = 13;
// How much of a row a refused release leaves visible.
constexpr double dimmed = 0.4;

} // namespace

Destination::Destination(std::weak_ptr<CardOwner> owner, Loop& loop)
    : Card(std::move(owner)), loop_(loop) {}

void Destination::setSelected(std::optional<int> index) {
  if (selected_ == index) return;
  selected_ = index;
  setNeedsDisplay();
}

void Destination::setOverCurrentFolder(bool over) {
  if (overCurrentFolder_ == over) return;
  overCurrentFolder_ = over;
  setNeedsDisplay();
}

void Destination::setActive(bool active) {
  if (active_ == active) return;
  active_ = active;
  setNeedsDisplay();
}

bool Destination::scrollable() const {
  return page < count();
}

double Destination::padding() const {
  return scrollable() ? 19 : 5;
}

double Destination::stripHeight() const {
  if (rows.empty() || rows.front().detail || rows.front().heading) return 0;
  if (folder && folder->path() == "/") return 0;
  return rowHeight;
}

double Destination::panelHeight() const {
  return std::min(count(), page) * rowHeight + stripHeight() + (scrollable() ? 38 : 10);
}

Rect Destination::rowFrame(int index) const {
  return {{4, (index - offset_) * rowHeight + stripHeight() + padding()},
          {frame().size.width - 8, rowHeight}};
}

Image Destination::nextArrow() const {
  return Image::symbol(Symbol::chevronRight, Color::white());
}

int Destination::end() const {
  return std::min(offset_ + page, count());
}

std::optional<Destination::Hit> Destination::hit(Point at) const {
  if (!bounds().contains(at)) return std::nullopt;
  if (at.y < stripHeight()) return Hit::currentFolder();
  const double row = std::floor((at.y - stripHeight() - padding()) / rowHeight) + offset_;
  if (row < offset_ || row >= end()) return std::nullopt;
  return Hit::row(static_cast<int>(row));
}

std::optional<Url> Destination::target(const std::optional<Hit>& hit) const {
  if (!hit) return std::nullopt;
  if (hit->kind() == Hit::Kind::currentFolder) return folder;
  // Rows may have been replaced since the hit was taken.
  if (hit->index() < 0 || hit->index() >= count()) return std::nullopt;
  return rows[static_cast<std::size_t>(hit->index())].folder;
}

void Destination::scroll(int step) {
  long long next = std::min<long long>(static_cast<long long>(offset_) + step, count() - page);
  if (next < 0) {
    if (offset_ == 0) return;
    next = 0;
  } else if (next == offset_) {
    return;
  }
  if (const auto controller = owner()) controller->truncate(depth + 1);
  offset_ = static_cast<int>(next);
  selected_.reset();
  setNeedsDisplay();
}

void Destination::scrollWheel(const WheelEvent& event) {
  if (!scrollable() || !(event.deltaY > 0 || event.deltaY < 0)) return;
  scroll(event.deltaY > 0 ? -1 : +1);
}

bool Destination::completed() const {
  const auto controller = owner();
  return controller && controller->completed();
}

void Destination::draw(Canvas& canvas, const Rect&) {
  const double w = frame().size.width;
  const double h = frame().size.height;
  const double strip = stripHeight();
  const bool accepted = completed();

  if (strip > 0) {
    if (overCurrentFolder_) {
      const Rect highlight{{4, 4}, {w - 8, strip - 4}};
      paint(canvas, highlight, blue.withAlpha(0.2), 7);
      canvas.strokeRoundedRect(highlight.insetBy(1, 1), 6, 1.5, blue);
    }
    paint(canvas, {{10, strip + 1}, {w - 20, 0.5}}, Color::white().withAlpha(0.26));
  }

  if (scrollable()) {
    if (offset_ > 0) label(canvas, "⌃", {{82, strip + 4}, {24, 18}}, scrollMarkSize, true);
    if (offset_ + page < count())
      label(canvas, "⌄", {{82, h - 22}, {24, 18}}, scrollMarkSize, true);
  }

  // The rows of the page before, this one and the next stay made; the others go.
  const int shown = std::max(page, 0);
  const int first = std::max(offset_ - shown, 0);
  rows.keepOnly(static_cast<std::size_t>(first),
                static_cast<std::size_t>(offset_ - first + 2 * shown));
  for (int i = offset_; i < end(); ++i)
    drawRow(canvas, i, accepted);

  if (active_ && !rows.empty() && rows.front().detail && !accepted)
    canvas.strokeRoundedRect(bounds().insetBy(2, 2), 10, 2, blue);
}

void Destination::drawRow(Canvas& canvas, int index, bool accepted) {
  const double w = frame().size.width;
  const Row& row = rows[static_cast<std::size_t>(index)];
  const Rect r = rowFrame(index);
  const bool s = selected_ == index;
  if (row.heading) {
    heading(canvas, row.title, r, s);
    return;
  }
  // What a release would do, until a drop is taken; the date of an item just filed wins.
  const RowOutcome* outcome = !accepted && !row.date && row.outcome ? &*row.outcome : nullptr;
  const double fade = outcome && outcome->refused ? dimmed : 1;

  if (s)
    paint(canvas, r, (accepted && !row.detail) || fade < 1 ? Color::white().withAlpha(0.15) : blue,
          7);

  icon(canvas,
       row.picture  ? *row.picture
       : row.detail ? documentIcon
                    : folderIcon,
       12, r.midY(), 16, fade);

  const double reserve = (!row.detail ? 58 : row.date ? 88 : 47) + (outcome ? outcomeWidth : 0);
  label(canvas, row.title, {{34, r.minY()}, {w - reserve, rowHeight}}, row.detail ? 12 : 13, false,
        Color::white().withAlpha(fade));

  if (row.date)
    label(canvas, *row.date, {{w - 46, r.minY()}, {42, rowHeight}}, 11, false,
          s ? Color::white() : Color::lightGray());
  else if (outcome)
    trailingLabel(canvas, outcome->text, outcomeColumn(row, r), 11,
                  (s ? Color::white() : Color::lightGray()).withAlpha(fade));

  if (!row.detail) icon(canvas, nextArrow(), w - 20, r.midY(), 10, (s ? 0.86 : 0.53) * fade);
}

Rect Destination::outcomeColumn(const Row& row, const Rect& frame) const {
  // Before the chevron of a folder row; at the right end of a file row, as a date stands.
  const double end = frame.maxX() - (row.detail ? 0 : 20);
  return {{end - outcomeWidth, frame.minY()}, {outcomeWidth, rowHeight}};
}

DragOperationMask Destination::draggingEntered(DragInfo& info) {
  return draggingUpdated(info);
}

DragOperationMask Destination::draggingUpdated(DragInfo& info) {
  const auto controller = owner();
  if (!controller) return DragOperation::none;
  controller->dragOver(*this);
  const DragOperationMask operation = controller->operation(info);
  if (operation == DragOperation::none) return DragOperation::none;

  const Point p = info.convertToView(info.draggingLocation());
  const auto h = hit(p);
  if (scrollable() && !h) {
    const double now = loop_.uptime();
    if (now - lastScroll_ > autoScrollInterval) {
      scroll(p.y < stripHeight() + padding() ? -1 : +1);
      lastScroll_ = now;
    }
  }
  controller->hover(*this, h);

  const auto t = target(h);
  if (!t || t->path() == "/") return DragOperation::none;
  return operation;
}

void Destination::draggingExited(DragInfo&) {
  if (const auto controller = owner()) controller->exit(*this);
}

std::optional<Url> Destination::targetAt(DragInfo& info) const {
  auto t = target(hit(info.convertToView(info.draggingLocation())));
  if (t && t->path() == "/") return std::nullopt;
  return t;
}

bool Destination::prepareForDragOperation(DragInfo& info) {
  const auto controller = owner();
  if (!controller || !targetAt(info)) return false;
  return controller->operation(info) != DragOperation::none;
}

bool Destination::performDragOperation(DragInfo& info) {
  const auto controller = owner();
  if (!controller) return false;
  const auto t = targetAt(info);
  if (!t || controller->operation(info) == DragOperation::none) {
    controller->closeTree();
    return false;
  }
  const auto urls = info.readFileURLs();
  if (urls.size() != 1 || !urls.front().isFileURL()) {
    controller->closeTree();
    return false;
  }
  return controller->accept(urls.front(), *t, controller->operation(info));
}

void Destination::draggingEnded(DragInfo&) {
  const auto controller = owner();
  if (controller && !controller->completed()) controller->closeTree();
}

} // namespace tallowmere
