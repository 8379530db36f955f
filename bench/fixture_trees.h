#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace tallowmere::bench {

// Builders of the trees the benchmarks work on; each throws std::system_error on failure.

// The name of entry index among a folder's entries, distinct for every index: words in upper
// and lower case, with accents, some of them decomposed (NFD, as files from a Mac arrive),
// digit runs to compare by value, and a few extensions. A folder's name has no extension.
std::string mixedName(std::size_t index, bool folder = false);

void makeFolder(const std::string& path);

// Empty files with mixed names, nothing else.
void makeEmptyFiles(const std::string& folder, std::size_t count);

// A folder of folders with mixed names, each holding filesPerFolder files: empty, or of a
// few hundred bytes of text each.
void makeTree(const std::string& path, std::size_t folders, std::size_t filesPerFolder, bool empty);

// Varied non-zero bytes written out in full: neither holes nor preallocation that a copy
// could skip.
void writeLargeFile(const std::string& path, std::int64_t bytes);

// Writes back everything dirty on the file system of path, so that what one fixture or copy
// left unwritten is not written during the timing of the next. Caches stay as warm as they were.
void settle(const std::string& path);

// Removes a file or a whole tree.
void removeAll(const std::string& path);

// Removes everything inside the folder, which stays.
void emptyFolder(const std::string& path);

} // namespace tallowmere::bench
