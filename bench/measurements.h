#pragma once

#include <cstddef>
#include <cstdint>

namespace tallowmere::bench {

// The benchmarks by name, so that the summary finds the figures it compares.
inline constexpr const char* listingOurs = "listing/Listing::read";
inline constexpr const char* listingPeer = "listing/ls -1v";
inline constexpr const char* moveOurs = "move/Filing::transfer";
inline constexpr const char* copyTreeOurs = "copy_tree/Filing::transfer";
inline constexpr const char* copyTreePeer = "copy_tree/cp -a";
inline constexpr const char* copyFileOurs = "copy_file/Filing::transfer";
inline constexpr const char* copyFilePeer = "copy_file/cp -a";
inline constexpr const char* snapshotOurs = "snapshot/ReceiptAccess::snapshot";

// Counters that the summary reads back.
inline constexpr const char* peakHeapCounter = "peak_heap";
inline constexpr const char* maxRssCounter = "max_rss";
inline constexpr const char* perEntryCounter = "per_entry";

inline constexpr std::size_t listingEntries = 100'000;
inline constexpr std::size_t listingFolders = listingEntries / 10;
inline constexpr std::size_t moveSmallEntries = 1'000;
inline constexpr std::size_t moveLargeEntries = 100'000;
inline constexpr std::size_t copyTreeFolders = 100;
inline constexpr std::size_t copyTreeFilesPerFolder = 100;
inline constexpr std::size_t copyTreeFiles = copyTreeFolders * copyTreeFilesPerFolder;
inline constexpr std::int64_t copyFileBytes = std::int64_t{1} << 30;
// 100 folders of 999 files: 100,000 entries below the top.
inline constexpr std::size_t snapshotFolders = 100;
inline constexpr std::size_t snapshotFilesPerFolder = 999;
inline constexpr std::size_t snapshotEntries = snapshotFolders * (snapshotFilesPerFolder + 1);

// Targets, as ratios against the peer measured in the same run.
inline constexpr double listingTargetSpeedup = 3.0;
inline constexpr double copyTargetSlowdown = 1.2;

} // namespace tallowmere::bench
