#include "platform/linux/atspi_roles.h"

#include <array>
#include <utility>

namespace tallowmere {
namespace {

// AT-SPI names each role by its lower-case words, untranslated (GetRoleName).
constexpr std::array<std::pair<std::string_view, std::string_view>, 38> roles{{
    {"application", "AXApplication"},
    {"frame", "AXWindow"},
    {"window", "AXWindow"},
    {"dialog", "AXWindow"},
    {"file chooser", "AXWindow"},
    {"alert", "AXWindow"},
    {"icon", "AXIcon"},
    {"image", "AXImage"},
    {"label", "AXStaticText"},
    {"static", "AXStaticText"},
    {"caption", "AXStaticText"},
    {"panel", "AXGroup"},
    {"filler", "AXGroup"},
    {"section", "AXGroup"},
    {"grouping", "AXGroup"},
    {"layered pane", "AXGroup"},
    {"table row", "AXRow"},
    {"tree item", "AXRow"},
    {"list item", "AXRow"},
    {"table cell", "AXCell"},
    {"push button", "AXButton"},
    {"toggle button", "AXButton"},
    {"text", "AXTextField"},
    {"entry", "AXTextField"},
    {"password text", "AXTextField"},
    {"link", "AXLink"},
    {"table", "AXTable"},
    {"tree table", "AXOutline"},
    {"tree", "AXOutline"},
    {"list", "AXList"},
    {"list box", "AXList"},
    {"scroll pane", "AXScrollArea"},
    {"viewport", "AXScrollArea"},
    {"split pane", "AXSplitGroup"},
    {"tool bar", "AXToolbar"},
    {"menu bar", "AXMenuBar"},
    {"page tab list", "AXTabGroup"},
    {"scroll bar", "AXScrollBar"},
}};

} // namespace

std::string axRole(std::string_view atspiRole) {
  for (const auto& [atspi, ax] : roles)
    if (atspi == atspiRole) return std::string(ax);
  return "AXUnknown";
}

} // namespace tallowmere
