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

// AtspiRole values, fixed by the protocol.
constexpr std::array<std::pair<std::uint32_t, std::string_view>, 39> numbered{{
    {2, "alert"},         {16, "dialog"},        {19, "file chooser"}, {20, "filler"},
    {23, "frame"},        {26, "icon"},          {27, "image"},        {29, "label"},
    {30, "layered pane"}, {31, "list"},          {32, "list item"},    {34, "menu bar"},
    {37, "page tab"},     {38, "page tab list"}, {39, "panel"},        {40, "password text"},
    {43, "push button"},  {48, "scroll bar"},    {49, "scroll pane"},  {53, "split pane"},
    {55, "table"},        {56, "table cell"},    {61, "text"},         {62, "toggle button"},
    {63, "tool bar"},     {65, "tree"},          {66, "tree table"},   {68, "viewport"},
    {69, "window"},       {75, "application"},   {79, "entry"},        {81, "caption"},
    {85, "section"},      {88, "link"},          {90, "table row"},    {91, "tree item"},
    {98, "list box"},     {99, "grouping"},      {116, "static"},
}};

} // namespace

std::string axRole(std::string_view atspiRole) {
  for (const auto& [atspi, ax] : roles)
    if (atspi == atspiRole) return std::string(ax);
  return "AXUnknown";
}

std::string_view atspiRoleName(std::uint32_t role) {
  for (const auto& [number, name] : numbered)
    if (number == role) return name;
  return {};
}

} // namespace tallowmere
