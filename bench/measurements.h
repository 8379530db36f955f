#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tallowmere::bench {

// The labels of the contenders, by which the summary finds the figures it compares.
inline constexpr const char* oursLabel = "ours";
inline constexpr const char* oursCompareLabel = "ours, compare";
inline constexpr const char* lsVersion = "ls -1v";
inline constexpr const char* lsPlain = "ls -1 (C.UTF-8)";
inline constexpr const char* findPrintf = "find -printf";
inline constexpr const char* cpArchive = "cp -a --reflink=auto";
inline constexpr const char* rsyncArchive = "rsync -a";
inline constexpr const char* mvPlain = "mv";
inline constexpr const char* floorGetdents = "floor: getdents64";
inline constexpr const char* floorCreate = "floor: create only";
inline constexpr const char* floorCopyRange = "floor: copy_file_range";
inline constexpr const char* floorWalk = "floor: getdents64 + statx";
inline constexpr const char* floorRename = "floor: renameat2";

// The fixtures.
inline constexpr std::size_t listingSizes[] = {10'000, 100'000, 1'000'000};
inline constexpr std::size_t moveSmallEntries = 1'000;
inline constexpr std::size_t moveLargeEntries = 100'000;
inline constexpr std::size_t smallTreeFolders = 100;
inline constexpr std::size_t smallTreeFilesPerFolder = 100;
inline constexpr std::size_t smallTreeFiles = smallTreeFolders * smallTreeFilesPerFolder;
inline constexpr std::size_t emptyTreeFolders = 2'000;
inline constexpr std::size_t emptyTreeFilesPerFolder = 100;
inline constexpr std::size_t emptyTreeFiles = emptyTreeFolders * emptyTreeFilesPerFolder;
inline constexpr std::int64_t largeFileBytes = std::int64_t{1} << 30;
// 100 folders of 999 files: 100,000 entries below the top.
inline constexpr std::size_t snapshotFolders = 100;
inline constexpr std::size_t snapshotFilesPerFolder = 999;
inline constexpr std::size_t snapshotEntries = snapshotFolders * (snapshotFilesPerFolder + 1);

// Targets.
inline constexpr double listingPeakTarget = 120.0 * (1 << 20); // bytes, 1M entries
inline constexpr double smallTreeTarget = 0.35;                // x cp -a
inline constexpr double emptyTreeTarget = 0.3;                 // x cp -a
inline constexpr double emptyTreeFloorTarget = 1.5;            // x create only
inline constexpr double largeFileFloorTarget = 1.1;            // x copy_file_range: about equal
inline constexpr double snapshotFloorTarget = 1.2;             // x getdents64 + statx
inline constexpr double moveGrowthTarget = 1.5;                // 100k entries x 1k entries

// "listing/100000/warm": what a filter matches.
inline std::string caseName(const char* kind, const std::string& size, bool cold) {
  return std::string(kind) + "/" + size + (cold ? "/cold" : "/warm");
}
inline std::string caseName(const char* kind, std::size_t size, bool cold) {
  return caseName(kind, std::to_string(size), cold);
}

} // namespace tallowmere::bench
