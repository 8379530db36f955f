#pragma once

#include <array>

namespace tallowmere {

// The symbols the program shows, by name: its own icon, the tray's, the cards' arrow and the
// pictures of the setup window. The platform draws each from the desktop's icon theme and, where
// the theme has none, from the program's own pictures.
namespace Symbol {
inline constexpr const char* program = "tallowmere";
inline constexpr const char* folder = "folder";
inline constexpr const char* folderQuestion = "folder.badge.questionmark";
inline constexpr const char* folderPlus = "folder.badge.plus";
inline constexpr const char* pauseCircle = "pause.circle";
inline constexpr const char* chevronRight = "chevron.right";
inline constexpr const char* accessibility = "accessibility";
inline constexpr const char* desktopComputer = "desktopcomputer";
inline constexpr const char* docOnDoc = "doc.on.doc";
inline constexpr const char* arrowDownCircle = "arrow.down.circle";
inline constexpr const char* checkmarkCircle = "checkmark.circle";
inline constexpr const char* checkmarkCircleFill = "checkmark.circle.fill";
inline constexpr const char* lock = "lock";
inline constexpr const char* power = "power";

inline constexpr std::array all{program,
                                folder,
                                folderQuestion,
                                folderPlus,
                                pauseCircle,
                                chevronRight,
                                accessibility,
                                desktopComputer,
                                docOnDoc,
                                arrowDownCircle,
                                checkmarkCircle,
                                checkmarkCircleFill,
                                lock,
                                power};
} // namespace Symbol

} // namespace tallowmere
