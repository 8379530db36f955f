#include "tests/support/temporary_folder.h"

#include "platform/system_error.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace tallowmere::testing {

TemporaryFolder::TemporaryFolder(const std::string& under) {
  std::string base = under.empty() ? std::filesystem::temp_directory_path().string() : under;
  std::string pattern = base + "/tallowmere-test-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) throwErrno();
  // Tests compare canonical paths; the temporary folder itself may sit behind a link.
  path_ = std::filesystem::canonical(pattern).string();
}

TemporaryFolder::~TemporaryFolder() {
  std::error_code ignored;
  // Fixtures may have taken permissions away; give them back so that all of it goes.
  for (auto it = std::filesystem::recursive_directory_iterator(path_, ignored);
       it != std::filesystem::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored))
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add, ignored);
  }
  std::filesystem::remove_all(path_, ignored);
}

Url TemporaryFolder::madeFolder(const std::string& below) const {
  makeFolders(*this / below);
  return Url::file(*this / below, true);
}

Url TemporaryFolder::madeFile(const std::string& below, const std::string& contents) const {
  makeFolders(std::filesystem::path(*this / below).parent_path().string());
  writeFile(*this / below, contents);
  return Url::file(*this / below);
}

void makeFolders(const std::string& path) {
  std::filesystem::create_directories(path);
}

void writeFile(const std::string& path, const std::string& contents) {
  std::ofstream out(path, std::ios::binary);
  out << contents;
  if (!out) throwErrno(EIO);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throwErrno(ENOENT);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void makeLink(const std::string& target, const std::string& path) {
  std::filesystem::create_symlink(target, path);
}

std::vector<std::string> entryNames(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

} // namespace tallowmere::testing
