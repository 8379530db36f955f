#pragma once

#include "cards/row.h"
#include "platform/url.h"

#include <cstddef>
#include <optional>

namespace tallowmere {

// Where a card's rows come from when there are too many to make at once: how many, and each
// row made only when the card shows it. Read on the main thread only.
class RowSource {
public:
  RowSource() = default;
  RowSource(const RowSource&) = delete;
  RowSource& operator=(const RowSource&) = delete;
  virtual ~RowSource() = default;

  virtual std::size_t count() const = 0;
  // index < count().
  virtual Row row(std::size_t index) const = 0;
  // The first row that files into this folder (same path); none when no row does. `likely` is
  // a row that may well be it, which a source whose rows all file into different folders may
  // look at first. By default every row is made and looked at; a big source does better.
  virtual std::optional<std::size_t> find(const Url& folder,
                                          std::optional<std::size_t> likely) const;
};

} // namespace tallowmere
