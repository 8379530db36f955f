#pragma once

namespace tallowmere::message {

// The recovery messages of the Accessibility step, exactly as the windows show them.
inline constexpr const char* stillDenied = "macOS still denies access. If Tallowmere is already "
                                           "on, reset its Accessibility entry and allow it again.";
inline constexpr const char* resetting = "Resetting Tallowmere\u2019s Accessibility entry\u2026";
inline constexpr const char* resetFailed = "In Accessibility, remove Tallowmere with \u2212. Click "
                                           "+ and select Tallowmere from Applications.";
inline constexpr const char* resetDone =
    "Turn on Tallowmere in Accessibility. This window will update automatically.";

// The Accessibility step where allowing it switches the desktop's accessibility service on for
// every application of the session.
inline constexpr const char* desktopWideAccessibility =
    "This turns on the desktop\u2019s accessibility service for every application of your "
    "session, so Tallowmere can read the folder under the pointer in the file manager.";

inline constexpr const char* reconnectDesktopWide =
    "Your setup is saved. Check Again turns on the desktop\u2019s accessibility service for every "
    "application of your session, so Tallowmere can read the folder under the pointer in the "
    "file manager.";

// Starting with the desktop session: the switch of the ready card and the tray menu's item.
inline constexpr const char* startAtLogin = "Start at Login";

} // namespace tallowmere::message
