#pragma once

class QWidget;

namespace tallowmere {

// Gives the widget's X11 window the one type _NET_WM_WINDOW_TYPE_UTILITY, leaving out the
// _KDE_NET_WM_WINDOW_TYPE_OVERRIDE that Qt adds to a frameless window: KWin hands a window of
// that type no drop data. Nothing where Qt runs on no X server; never fails.
void markUtilityOnly(QWidget& widget);

} // namespace tallowmere
