#include "cards/row_source.h"

namespace tallowmere {

std::optional<std::size_t> RowSource::find(const Url& folder, std::optional<std::size_t>) const {
  for (std::size_t i = 0; i < count(); ++i) {
    const auto made = row(i).folder;
    if (made && made->path() == folder.path()) return i;
  }
  return std::nullopt;
}

} // namespace tallowmere
