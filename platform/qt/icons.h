#pragma once

#include "platform/image.h"

#include <QPixmap>

namespace tallowmere {

// The image as a square pixmap of about this many pixels: from the desktop's icon theme,
// else drawn here, so that a machine without a theme still shows a folder, a document or
// a chevron. Null for a symbol that is not known.
QPixmap iconPixmap(const Image& image, int pixels);

} // namespace tallowmere
