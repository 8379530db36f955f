#include "bench/scratch_folder.h"

#include "platform/system_error.h"

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace tallowmere::bench {
namespace {

class ScratchFolder {
public:
  ScratchFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/tallowmere-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throwErrno();
    path_ = std::filesystem::canonical(pattern).string();
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  ~ScratchFolder() {
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    if (error) std::cerr << "could not remove " << path_ << ": " << error.message() << '\n';
  }

  const std::string& path() const { return path_; }

private:
  std::string path_;
};

} // namespace

const std::string& scratchFolder() {
  static const ScratchFolder folder;
  return folder.path();
}

} // namespace tallowmere::bench
