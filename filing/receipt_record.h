#pragma once

#include "filing/drop_receipt.h"
#include "platform/url.h"

namespace tallowmere {

// A receipt as it is kept beyond the program's run: its parts in the open, its snapshot as a
// digest. The receipt made again from it undoes by the same rules as the one it was taken
// from.
struct ReceiptRecord {
  Url source;
  Url output;
  bool moved = false;
  DropReceipt::Version version;
  DropReceipt::Digest children;

  static ReceiptRecord of(const DropReceipt& receipt);
  DropReceipt receipt() const;
  bool operator==(const ReceiptRecord&) const = default;
};

} // namespace tallowmere
