#pragma once

#include "platform/image.h"
#include "platform/url.h"

#include <optional>
#include <string>

namespace tallowmere {

// What a release on a row would do, as its right-hand column says it; a refused release dims
// the row.
struct RowOutcome {
  std::string text;
  bool refused = false;
  bool operator==(const RowOutcome&) const = default;
};

// One line of a card. The fields are not const, so that a list of rows can take a new first
// row in place.
struct Row {
  std::string title;         // the item's last path component
  std::optional<Url> folder; // where a drop on the row files the item
  bool detail = false;       // a file shown for information, not a folder to open
  std::optional<Image> picture;
  std::optional<std::string> date; // short text at the right end
  // Shown at the right end while the pointer is over the row; a date wins.
  std::optional<RowOutcome> outcome = std::nullopt;
  bool heading = false; // a strip that names the rows below it; opens nothing
  bool operator==(const Row&) const = default;
};

} // namespace tallowmere
