#pragma once

#include <cstddef>
#include <string>

namespace tallowmere {

// Up to limit bytes of an open file, read until its end; throws when a read fails.
std::string readUpTo(int fd, std::size_t limit);
// All of the text, however many writes it takes; throws when one fails.
void writeAll(int fd, const std::string& text);

} // namespace tallowmere
