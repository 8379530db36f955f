#include "tests/support/tree_image.h"

#include "platform/system_error.h"
#include "tests/support/temporary_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>

namespace tallowmere::testing {
namespace {

bool under(const std::string& key, const std::string& prefix) {
  return key == prefix || key.starts_with(prefix + "/");
}

void add(TreeImage& image, const std::string& root, const std::string& relative) {
  for (const auto& name : entryNames(relative.empty() ? root : root + "/" + relative)) {
    const std::string key = relative.empty() ? name : relative + "/" + name;
    const std::string path = root + "/" + key;
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) throwErrno();
    ImageEntry entry{status.st_mode, 0, 0, {}};
    if (S_ISREG(status.st_mode)) {
      entry.size = status.st_size;
      entry.modified = status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
      entry.contents = readFile(path);
    } else if (S_ISLNK(status.st_mode)) {
      entry.contents = std::filesystem::read_symlink(path).string();
    }
    image[key] = entry;
    if (S_ISDIR(status.st_mode)) add(image, root, key);
  }
}

} // namespace

TreeImage imageOf(const std::string& folder) {
  TreeImage image;
  add(image, folder, "");
  return image;
}

TreeImage moved(const TreeImage& image, const std::string& from, const std::string& to) {
  TreeImage out;
  for (const auto& [key, entry] : image)
    out[under(key, from) ? to + key.substr(from.size()) : key] = entry;
  return out;
}

TreeImage copied(const TreeImage& image, const std::string& from, const std::string& to) {
  TreeImage out = image;
  for (const auto& [key, entry] : image) {
    if (under(key, from)) out[to + key.substr(from.size())] = entry;
  }
  return out;
}

TreeImage without(const TreeImage& image, const std::string& prefix) {
  TreeImage out;
  for (const auto& [key, entry] : image) {
    if (!under(key, prefix)) out[key] = entry;
  }
  return out;
}

std::string differences(const TreeImage& expected, const TreeImage& actual) {
  std::ostringstream out;
  for (const auto& [key, entry] : expected) {
    const auto found = actual.find(key);
    if (found == actual.end())
      out << " missing " << key << ";";
    else if (!(found->second == entry))
      out << " changed " << key << ";";
  }
  for (const auto& [key, entry] : actual) {
    if (!expected.contains(key)) out << " extra " << key << ";";
  }
  return out.str();
}

} // namespace tallowmere::testing
