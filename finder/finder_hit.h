#pragma once

#include "platform/element_tree.h"
#include "platform/file_system.h"
#include "platform/geometry.h"
#include "platform/url.h"

#include <cstdint>
#include <optional>
#include <string>

// Which folder the Finder item under a point stands for, read from the accessibility tree.
// Stateless and safe on any thread; nothing here throws, every failure ends in a message.
namespace tallowmere::FinderHit {

// A folder only together with "Folder detected"; otherwise none and the reason.
struct Result {
  std::optional<Url> folder;
  std::string message;
  // The view under the point exposes no items ("Icon view"); only with no folder.
  std::optional<std::string> unreadableView = std::nullopt;
  bool operator==(const Result&) const = default;
};

// The folder under `at` (accessibility coordinates) when the element there belongs to pid.
// Gives up with "File manager hit test unavailable" once 0.25 s have passed on the tree's clock; no
// request of it waits beyond then.
Result resolve(ElementTree& tree, FileSystem& fs, std::int32_t pid, Point at);

// The attribute's value; none when the read reports any error.
std::optional<AttributeValue> attribute(ElementTree& tree, const Element& element, Attribute name);
// The value as an element; null for any other shape.
Element element(const std::optional<AttributeValue>& value);
// A local file URL from a path text, a "file:" text (read as a dragged address is) or a URL;
// none for anything else.
std::optional<Url> fileURL(const std::optional<AttributeValue>& value);
// fileURL of the element's Attribute::url, else of its Attribute::filename.
std::optional<Url> directURL(ElementTree& tree, const Element& element);
// The canonical folder URL when the location is a plain folder; none otherwise.
std::optional<Url> folder(FileSystem& fs, const Url& url);
// The folder with "Folder detected", or none with "Item is not an accessible folder".
Result checked(FileSystem& fs, const Url& url);

} // namespace tallowmere::FinderHit
