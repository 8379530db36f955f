#pragma once

#include <string>

namespace tallowmere::bench {

// A tree of a few folders and files, and one small file, for primers: made on first use in
// the scratch folder.
const std::string& tinyTree();
const std::string& tinyFile();

// A fresh folder in the scratch folder, made on first use of its name.
std::string scratchPath(const std::string& name);

// "1,000,000".
std::string grouped(std::size_t count);

} // namespace tallowmere::bench
