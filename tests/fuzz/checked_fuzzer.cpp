#include "filing/filing.h"
#include "platform/issue.h"
#include "platform/posix/posix_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace tallowmere;

namespace {

void require(bool condition) {
  if (!condition) std::abort();
}

// A small tree with links inside and outside, a loop, a dangling link, a file, and names that
// are not ASCII or not UTF-8; made once per process.
std::string makeTree() {
  char pattern[] = "/tmp/tallowmere-fuzz-XXXXXX";
  require(::mkdtemp(pattern) != nullptr);
  const std::string top = pattern;
  for (const char* folder :
       {"/root", "/root/a", "/root/a/b", "/root/c", "/root/caf\xC3\xA9", "/root/cafe\xCC\x81",
        "/root/\xFF\xFE", "/root/ ", "/outside", "/outside/x"})
    require(::mkdir((top + folder).c_str(), 0755) == 0);
  const struct {
    const char* target;
    const char* path;
  } links[] = {{"a", "/root/link-in"},   {"../outside", "/root/link-out"}, {"loop2", "/root/loop1"},
               {"loop1", "/root/loop2"}, {"nowhere", "/root/dangling"},    {"root", "/rootlink"},
               {"../..", "/root/a/up"}};
  for (const auto& link : links)
    require(::symlink(link.target, (top + link.path).c_str()) == 0);
  require(::close(::creat((top + "/root/file.txt").c_str(), 0644)) == 0);
  static std::string removeAtExit;
  removeAtExit = top;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(removeAtExit, ignored);
  });
  return top;
}

// No link along the path, every component a folder.
bool reachedWithoutLinks(const std::string& path) {
  std::string prefix;
  for (std::size_t at = 1; at <= path.size(); ++at) {
    if (at != path.size() && path[at] != '/') continue;
    prefix = path.substr(0, at);
    struct stat status {};
    if (::lstat(prefix.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return false;
  }
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string top = makeTree();
  static PosixFileSystem fs;
  if (size == 0) return 0;
  const char* roots[] = {"/root", "/rootlink", "/root/a", "/root/caf\xC3\xA9"};
  const std::string rootPath = top + roots[data[0] % 4];
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  for (auto& c : rest) {
    if (c == '\0') c = '/';
  }
  const Url root = Url::file(rootPath, true);
  const Url candidate = Url::file(top + "/root/" + rest, true);

  const Url canonical = Filing::canonical(fs, candidate);
  require(canonical.path().front() == '/');
  try {
    const Url result = Filing::checked(fs, candidate, root);
    // Whatever passes lies inside the root, is reached without a link, and is a folder.
    require(result.path().starts_with(top + "/root"));
    require(rootPath.find("rootlink") == std::string::npos);
    require(reachedWithoutLinks(result.path()));
    require(Filing::canonical(fs, result).path() == result.path());
  } catch (const Issue&) {
  } catch (const std::system_error&) {
  }
  return 0;
}
