#pragma once

namespace tallowmere {

// The desktop's "enable-animations" setting (org.gnome.desktop.interface) turned off, through
// GSettings; false where the desktop has no such setting.
bool desktopReducesMotion();

} // namespace tallowmere
