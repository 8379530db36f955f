#include "platform/linux/atspi_roles.h"

#include <array>
#include <utility>

namespace tallowmere {
namespace {

// AT-SPI names each role by its lower-case words, untranslated (GetRoleName).
constexpr std::array<std::pair<std::string_view, Role>, 38> roles{{
    {"application", Role::application},
    {"frame", Role::window},
    {"window", Role::window},
    {"dialog", Role::window},
    {"file chooser", Role::window},
    {"alert", Role::window},
    {"icon", Role::icon},
    {"image", Role::image},
    {"label", Role::staticText},
    {"static", Role::staticText},
    {"caption", Role::staticText},
    {"panel", Role::group},
    {"filler", Role::group},
    {"section", Role::group},
    {"grouping", Role::group},
    {"layered pane", Role::group},
    {"table row", Role::row},
    {"tree item", Role::row},
    {"list item", Role::row},
    {"table cell", Role::cell},
    {"push button", Role::button},
    {"toggle button", Role::button},
    {"text", Role::textField},
    {"entry", Role::textField},
    {"password text", Role::textField},
    {"link", Role::link},
    {"table", Role::table},
    {"tree table", Role::outline},
    {"tree", Role::outline},
    {"list", Role::list},
    {"list box", Role::list},
    {"scroll pane", Role::scrollArea},
    {"viewport", Role::scrollArea},
    {"split pane", Role::splitGroup},
    {"tool bar", Role::toolbar},
    {"menu bar", Role::menuBar},
    {"page tab list", Role::tabGroup},
    {"scroll bar", Role::scrollBar},
}};

// AtspiRole values, fixed by the protocol.
constexpr std::array<std::pair<std::uint32_t, std::string_view>, 40> numbered{{
    {2, "alert"},          {16, "dialog"},       {17, "directory pane"}, {19, "file chooser"},
    {20, "filler"},        {23, "frame"},        {26, "icon"},           {27, "image"},
    {29, "label"},         {30, "layered pane"}, {31, "list"},           {32, "list item"},
    {34, "menu bar"},      {37, "page tab"},     {38, "page tab list"},  {39, "panel"},
    {40, "password text"}, {43, "push button"},  {48, "scroll bar"},     {49, "scroll pane"},
    {53, "split pane"},    {55, "table"},        {56, "table cell"},     {61, "text"},
    {62, "toggle button"}, {63, "tool bar"},     {65, "tree"},           {66, "tree table"},
    {68, "viewport"},      {69, "window"},       {75, "application"},    {79, "entry"},
    {81, "caption"},       {85, "section"},      {88, "link"},           {90, "table row"},
    {91, "tree item"},     {98, "list box"},     {99, "grouping"},       {116, "static"},
}};

} // namespace

Role axRole(std::string_view atspiRole) {
  for (const auto& [atspi, role] : roles)
    if (atspi == atspiRole) return role;
  return Role::unknown;
}

std::string_view atspiRoleName(std::uint32_t role) {
  for (const auto& [number, name] : numbered)
    if (number == role) return name;
  return {};
}

} // namespace tallowmere
