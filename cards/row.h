#pragma once

#include "platform/image.h"
#include "platform/url.h"

#include <optional>
#include <string>

namespace tallowmere {

// One line of a card. The fields are not const, so that a list of rows can take a new first
// row in place.
struct Row {
  std::string title;         // the item's last path component
  std::optional<Url> folder; // where a drop on the row files the item
  bool detail = false;       // a file shown for information, not a folder to open
  std::optional<Image> picture;
  std::optional<std::string> date; // short text at the right end
  bool heading = false;            // a strip that names the rows below it; opens nothing
  bool operator==(const Row&) const = default;
};

} // namespace tallowmere
