#pragma once

#include "platform/url.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tallowmere {

// What an element is to the tree that made it; the program never looks inside.
class ElementObject {
public:
  ElementObject(const ElementObject&) = delete;
  ElementObject& operator=(const ElementObject&) = delete;
  virtual ~ElementObject() = default;

protected:
  ElementObject() = default;
};

// A reference-counted handle of one element, released with its last copy; null is none.
using Element = std::shared_ptr<const ElementObject>;

// The attributes of an element that the program reads, or that a described tree carries.
enum class Attribute {
  role,     // a Role
  parent,   // an element
  children, // elements
  window,   // the nearest window above, an element
  document, // a window's folder, as a URL or a text
  url,      // an item's location, as a URL or a text
  filename, // an item's name, or its path
  value,    // a text's words
  title,    // a window's title
  view,     // the file view around an element when that view exposes no items, by its name
};

// What an element is, in the words of the hit resolution.
enum class Role {
  systemWide,
  application,
  window,
  group,
  scrollArea,
  splitGroup,
  tabGroup,
  toolbar,
  menuBar,
  scrollBar,
  table,
  outline,
  list,
  row,
  cell,
  icon,
  image,
  staticText,
  textField,
  button,
  link,
  disclosureTriangle,
  layoutItem,
  unknown, // one that has no counterpart among the others
};

// The role as diagnostics name it.
constexpr std::string_view roleName(Role role) {
  switch (role) {
  case Role::systemWide:
    return "AXSystemWide";
  case Role::application:
    return "AXApplication";
  case Role::window:
    return "AXWindow";
  case Role::group:
    return "AXGroup";
  case Role::scrollArea:
    return "AXScrollArea";
  case Role::splitGroup:
    return "AXSplitGroup";
  case Role::tabGroup:
    return "AXTabGroup";
  case Role::toolbar:
    return "AXToolbar";
  case Role::menuBar:
    return "AXMenuBar";
  case Role::scrollBar:
    return "AXScrollBar";
  case Role::table:
    return "AXTable";
  case Role::outline:
    return "AXOutline";
  case Role::list:
    return "AXList";
  case Role::row:
    return "AXRow";
  case Role::cell:
    return "AXCell";
  case Role::icon:
    return "AXIcon";
  case Role::image:
    return "AXImage";
  case Role::staticText:
    return "AXStaticText";
  case Role::textField:
    return "AXTextField";
  case Role::button:
    return "AXButton";
  case Role::link:
    return "AXLink";
  case Role::disclosureTriangle:
    return "AXDisclosureTriangle";
  case Role::layoutItem:
    return "AXLayoutItem";
  case Role::unknown:
    return "AXUnknown";
  }
  return "AXUnknown";
}

// An attribute value of a shape that the program does not read.
struct OtherValue {
  bool operator==(const OtherValue&) const = default;
};

using AttributeValue =
    std::variant<std::string, Url, Element, std::vector<Element>, Role, OtherValue>;

// The answer of an element-at-point request: result 0 with the element, or none when nothing
// is there; any other result is a failure of the service.
struct ElementAtPoint {
  static constexpr std::int32_t success = 0;
  std::int32_t result = success;
  Element element;
};

// Other applications' user-interface elements, read through the accessibility service.
// Safe on any thread; every request may block until the element's messaging time-out.
class ElementTree {
public:
  ElementTree() = default;
  ElementTree(const ElementTree&) = delete;
  ElementTree& operator=(const ElementTree&) = delete;
  virtual ~ElementTree() = default;

  // The element that stands for the whole screen; never fails.
  virtual Element systemWide() = 0;
  // The element at (x, y) in accessibility coordinates, asked of the system-wide element;
  // a non-zero result on failure.
  virtual ElementAtPoint elementAt(const Element& systemWide, float x, float y) = 0;
  // The process that owns the element; none when it cannot be read.
  virtual std::optional<std::int32_t> pid(const Element& element) = 0;
  // The attribute's value; none when the read reports any error or there is no value.
  virtual std::optional<AttributeValue> attribute(const Element& element, Attribute name) = 0;
  // Later requests to this element give up, as failures, after `seconds`; never fails.
  virtual void setTimeout(const Element& element, double seconds) = 0;
  // Seconds on the tree's own clock, which never goes back; deadlines are set on it.
  virtual double clock() = 0;
  // Requests to this element and to every element found through it give up, as failures, once
  // the clock reaches `deadline`: none waits beyond it, whatever its time-out. Never fails.
  virtual void setDeadline(const Element& element, double deadline) = 0;
  // The folders that the open windows of these applications show (by their identifiers: on X11
  // their windows' class), as each window's location tells it, each once, the frontmost window
  // first; a window that draws the desktop shows none. What is not read by the deadline on the
  // tree's clock is left out: none of it waits beyond. Never fails.
  virtual std::vector<Url> foldersInWindows(const std::vector<std::string>& applications,
                                            double deadline) = 0;
};

} // namespace tallowmere
