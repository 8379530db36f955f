#include "bench/shared_fixtures.h"

#include "bench/fixture_trees.h"
#include "bench/scratch_folder.h"

namespace tallowmere::bench {

const std::string& tinyTree() {
  static const std::string tree = [] {
    const std::string path = scratchFolder() + "/Tiny tree";
    makeTree(path, 2, 3, false);
    return path;
  }();
  return tree;
}

const std::string& tinyFile() {
  static const std::string file = [] {
    const std::string path = scratchFolder() + "/Tiny file.bin";
    writeLargeFile(path, 4096);
    return path;
  }();
  return file;
}

std::string scratchPath(const std::string& name) {
  const std::string path = scratchFolder() + "/" + name;
  makeFolder(path);
  return path;
}

std::string grouped(std::size_t count) {
  const std::string digits = std::to_string(count);
  std::string text;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
    text += digits[i];
  }
  return text;
}

} // namespace tallowmere::bench
