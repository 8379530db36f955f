#pragma once

#include "cards/row_source.h"
#include "filing/listing.h"

namespace tallowmere {

// The rows of a folder's card from its listing: one per subfolder, in the listing's order;
// when there is none, one detail row per kept file, filing into the card's own folder. A row
// past the subfolders put in order at once waits for the rest of the order, or makes it.
class ListingRows final : public RowSource {
public:
  ListingRows(CardStart listing, Url ownFolder)
      : listing_(std::move(listing)), ownFolder_(std::move(ownFolder)) {}

  std::size_t count() const override;
  Row row(std::size_t index) const override;
  // Only the listing's own subfolders are looked for, by name; names are unique in a folder,
  // so a likely row that matches is the one. Looks past the first subfolders only once they
  // are all in order.
  std::optional<std::size_t> find(const Url& folder,
                                  std::optional<std::size_t> likely) const override;

  const CardStart& listing() const { return listing_; }

private:
  bool folders() const { return !listing_.folders.empty(); }

  CardStart listing_;
  Url ownFolder_;
};

} // namespace tallowmere
