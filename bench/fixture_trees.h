#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tallowmere::bench {

// Builders of the trees the benchmarks work on; each throws std::system_error on failure.

void makeFolder(const std::string& path);

// Folders named like "Album 12 disc 7" and empty files like "Report 12 draft 7.txt", so
// that sorting has digit runs to compare by value.
void makeNumberedEntries(const std::string& folder, std::size_t folders, std::size_t files);

// Empty files, nothing else.
void makeEmptyFiles(const std::string& folder, std::size_t count);

// Subfolders of files holding a few hundred bytes of text each.
void makeTree(const std::string& path, std::size_t folders, std::size_t filesPerFolder);

// Varied non-zero bytes written out in full: neither holes nor preallocation that a copy
// could skip.
void writeLargeFile(const std::string& path, std::int64_t bytes);

// Writes back everything dirty on the file system of path, so that what one fixture or copy
// left unwritten is not written during the timing of the next. Caches stay as warm as they were.
void settle(const std::string& path);

// Removes a file or a whole tree.
void removeAll(const std::string& path);

} // namespace tallowmere::bench
