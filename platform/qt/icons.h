#pragma once

#include "platform/image.h"

#include <QIcon>
#include <QPixmap>

#include <string_view>

namespace tallowmere {

// The symbol's icon (a name of Symbol): the desktop's icon theme's, else the picture that the
// program carries, so that a desktop without that theme still shows it. Null for a symbol
// that is not known.
QIcon symbolIcon(std::string_view name);

// The image as a square pixmap of about this many pixels: a symbol as symbolIcon has it,
// tinted when the image says so; a file's or content type's icon from the theme, else drawn
// here as a folder or a document. Null for a symbol that is not known.
QPixmap iconPixmap(const Image& image, int pixels);

} // namespace tallowmere
