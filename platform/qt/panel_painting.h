#pragma once

#include "platform/panels.h"

#include <QPainter>
#include <QRect>
#include <QSizeF>

namespace tallowmere {

// Paints a panel's whole content as its settings ask: cleared where the background is clear,
// the backdrop's rounded shape, and the view within it; `dirty` in the panel's pixels.
void paintPanel(QPainter& painter, PanelView& view, const PanelSettings& settings, QSizeF whole,
                const QRect& dirty);

} // namespace tallowmere
