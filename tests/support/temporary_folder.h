#pragma once

#include "platform/url.h"

#include <string>
#include <vector>

namespace tallowmere::testing {

// A fresh folder under the system's temporary folder, removed with all it holds at the end.
class TemporaryFolder {
public:
  explicit TemporaryFolder(const std::string& under = "");
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();

  const std::string& path() const { return path_; }
  Url url() const { return Url::file(path_, true); }
  // The path of a name inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }
  // A folder made inside, with the folders above it; a file written inside, its folders made.
  Url madeFolder(const std::string& below) const;
  Url madeFile(const std::string& below, const std::string& contents) const;

private:
  std::string path_;
};

// Small helpers that build fixtures; each throws std::system_error on failure.
void makeFolders(const std::string& path);
void writeFile(const std::string& path, const std::string& contents = "x");
std::string readFile(const std::string& path);
void makeLink(const std::string& target, const std::string& path);
// Names of the folder's entries, sorted by bytes, hidden ones included.
std::vector<std::string> entryNames(const std::string& folder);

} // namespace tallowmere::testing
