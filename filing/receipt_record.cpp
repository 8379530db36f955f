#include "filing/receipt_record.h"

#include "filing/receipt_access.h"

namespace tallowmere {

ReceiptRecord ReceiptRecord::of(const DropReceipt& receipt) {
  using detail::ReceiptAccess;
  const auto& digest = ReceiptAccess::digest(receipt);
  return {receipt.source(), receipt.output(), receipt.moved(), ReceiptAccess::version(receipt),
          digest ? *digest : DropReceipt::digest(ReceiptAccess::children(receipt))};
}

DropReceipt ReceiptRecord::receipt() const {
  return detail::ReceiptAccess::make(source, output, moved, version, children);
}

} // namespace tallowmere
