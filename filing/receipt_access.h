#pragma once

#include "filing/drop_receipt.h"

namespace tallowmere::detail {

// The filing engine's own door to a receipt's private parts: the transfer makes receipts
// and takes snapshots; nothing outside the engine (tests aside) goes through it.
struct ReceiptAccess {
  static DropReceipt make(Url source, Url output, bool moved, DropReceipt::Version version,
                          DropReceipt::Snapshot children) {
    return DropReceipt(std::move(source), std::move(output), moved, version, std::move(children));
  }
  static DropReceipt make(Url source, Url output, bool moved, DropReceipt::Version version,
                          DropReceipt::Digest children) {
    return DropReceipt(std::move(source), std::move(output), moved, version, std::move(children));
  }
  static const std::optional<DropReceipt::Digest>& digest(const DropReceipt& receipt) {
    return receipt.digest_;
  }
  static DropReceipt::Snapshot snapshot(FileSystem& fs, const Url& folder) {
    return DropReceipt::snapshot(fs, folder);
  }
  static DropReceipt::Snapshot snapshot(FileSystem& fs, const PinnedFolder& folder) {
    return DropReceipt::snapshot(fs, folder);
  }
  static DropReceipt::Snapshot snapshot(const std::vector<TreeEntry>& entries) {
    return DropReceipt::snapshot(entries);
  }
  static bool unchanged(FileSystem& fs, const PinnedFolder& copy,
                        const DropReceipt::Snapshot& kept) {
    return DropReceipt::unchanged(fs, copy, kept);
  }
  static const DropReceipt::Version& version(const DropReceipt& receipt) {
    return receipt.version_;
  }
  static const DropReceipt::Snapshot& children(const DropReceipt& receipt) {
    return receipt.children_;
  }
};

} // namespace tallowmere::detail
