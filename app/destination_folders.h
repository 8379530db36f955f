#pragma once

#include "app/destination_lists.h"
#include "platform/services.h"
#include "platform/url.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tallowmere {

// The pinned folders, kept in the settings in the user's order, and the folders filed into
// last, kept in the state file "recent". Read once when made; a missing or damaged file reads
// as no folders, a damaged one told once on standard error. Main thread only.
class DestinationFolders final : public DestinationLists {
public:
  static constexpr const char* pinnedKey = "pinnedFolders";
  static constexpr const char* recentFile = "recent";
  static constexpr std::size_t recentCount = 8;
  // More than eight quoted paths of the longest length can take.
  static constexpr std::size_t recentLimit = 512 * 1024;

  // The services must outlive the lists.
  explicit DestinationFolders(Services& services);
  DestinationFolders(const DestinationFolders&) = delete;
  DestinationFolders& operator=(const DestinationFolders&) = delete;

  std::vector<Url> pinned() const override { return pinned_; }
  std::vector<Url> recent() const override { return recent_; }
  void pin(const Url& folder) override;
  // Nothing for an index beyond the pinned ones, or a move beyond either end.
  void unpin(std::size_t index);
  void moveUp(std::size_t index);
  void moveDown(std::size_t index);
  // A drop was filed into the folder: it goes first among the recent ones.
  void filedInto(const Url& folder);

  // Stores a change of the settings, as the controller does each; empty: straight to the
  // services, a failure ignored.
  std::function<void(const std::function<void(Services&)>& change)> store;

  // The recent folders as their state file holds them, and back; the reading throws
  // std::runtime_error for a damaged file.
  static std::string encodeRecent(const std::vector<Url>& folders);
  static std::vector<Url> decodeRecent(const std::string& text);

private:
  void storePinned();
  void storeRecent();

  Services& services_;
  std::vector<Url> pinned_;
  std::vector<Url> recent_;
  bool toldUnsaved_ = false;
};

} // namespace tallowmere
