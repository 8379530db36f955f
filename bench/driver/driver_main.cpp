// tallowmere-bench-driver: one task of the filing engine per process, so that the benchmarks
// time it exactly as they time ls, cp and rsync.
#include "bench/driver/driver_calls.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <exception>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// Names go out in large writes, one per line, as ls writes them into a pipe or a file.
class LineOutput {
public:
  LineOutput() { buffer_.reserve(capacity); }
  LineOutput(const LineOutput&) = delete;
  LineOutput& operator=(const LineOutput&) = delete;

  void put(std::string_view line) {
    buffer_.append(line);
    buffer_.push_back('\n');
    if (buffer_.size() >= capacity) flush();
  }

  void flush() {
    std::string_view left = buffer_;
    while (!left.empty()) {
      const ssize_t put = ::write(STDOUT_FILENO, left.data(), left.size());
      if (put < 0) {
        if (errno == EINTR) continue;
        throw std::system_error(errno, std::generic_category(), "write");
      }
      left.remove_prefix(static_cast<std::size_t>(put));
    }
    buffer_.clear();
  }

private:
  static constexpr std::size_t capacity = 64 << 10;
  std::string buffer_;
};

int usage() {
  std::fputs("usage: tallowmere-bench-driver list FOLDER\n"
             "       tallowmere-bench-driver copy ITEM INTO ROOT\n"
             "       tallowmere-bench-driver move ITEM INTO ROOT\n"
             "       tallowmere-bench-driver snapshot TREE\n"
             "       tallowmere-bench-driver compare TREE\n",
             stderr);
  return 2;
}

} // namespace

int main(int argc, char** argv) {
  namespace driver = tallowmere::bench::driver;
  if (argc < 3) return usage();
  const std::string_view task = argv[1];
  try {
    if (task == "list" && argc == 3) {
      LineOutput out;
      driver::list(argv[2], [&out](std::string_view name) { out.put(name); });
      out.flush();
    } else if ((task == "copy" || task == "move") && argc == 5) {
      driver::transfer(argv[2], argv[3], argv[4], task == "move");
    } else if (task == "snapshot" && argc == 3) {
      std::printf("%zu\n", driver::snapshot(argv[2]));
    } else if (task == "compare" && argc == 3) {
      if (!driver::compare(argv[2])) {
        std::fputs("tallowmere-bench-driver compare: the tree changed\n", stderr);
        return 1;
      }
    } else {
      return usage();
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tallowmere-bench-driver %s: %s\n", argv[1], error.what());
    return 1;
  }
}
