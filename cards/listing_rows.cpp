#include "cards/listing_rows.h"

namespace tallowmere {

std::size_t ListingRows::count() const {
  return folders() ? listing_.folders.size() : listing_.files.size();
}

Row ListingRows::row(std::size_t index) const {
  if (folders()) {
    const auto name = listing_.folders[index];
    return {std::string(name), listing_.folderAt(index), false, std::nullopt, std::nullopt};
  }
  const auto name = listing_.files[index];
  return {std::string(name), ownFolder_, true, Image::forFile(listing_.fileAt(index)),
          std::nullopt};
}

std::optional<std::size_t> ListingRows::find(const Url& folder,
                                             std::optional<std::size_t> likely) const {
  if (!folders()) return std::nullopt;
  const auto& parent = listing_.folder.path();
  const auto& path = folder.path();
  const std::size_t cut = parent.back() == '/' ? parent.size() : parent.size() + 1;
  if (path.size() <= cut || !path.starts_with(parent) || path[cut - 1] != '/') return std::nullopt;
  const std::string_view name = std::string_view(path).substr(cut);
  const auto& folders = listing_.folders;
  if (likely && *likely < folders.ready() && folders[*likely] == name) return likely;
  for (std::size_t i = 0; i < folders.ready(); ++i) {
    if (folders[i] == name) return i;
  }
  if (folders.ready() == folders.size()) return std::nullopt;
  const auto& all = folders.all();
  if (likely && *likely < all.size() && all[*likely] == name) return likely;
  for (std::size_t i = folders.ready(); i < all.size(); ++i) {
    if (all[i] == name) return i;
  }
  return std::nullopt;
}

} // namespace tallowmere
