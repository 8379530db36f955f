// The floors: the least work that each measured task needs, done with plain system calls, so
// that every figure of ours has the kernel's own cost beside it.
#include "bench/floor/folder_jobs.h"
#include "bench/floor/raw_entries.h"
#include "platform/posix/file_descriptor.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

namespace tallowmere::bench::floors {
namespace {

FileDescriptor openAt(int at, const char* name, int flags, mode_t mode = 0) {
  const int fd = ::openat(at, name, flags | O_CLOEXEC, mode);
  if (fd < 0) throwErrno();
  return FileDescriptor(fd);
}

FileDescriptor openFolder(int at, const char* name) {
  return openAt(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
}

std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isFolder(int at, const char* name, unsigned char type) {
  if (type != DT_UNKNOWN) return type == DT_DIR;
  struct stat status {};
  if (::fstatat(at, name, &status, AT_SYMLINK_NOFOLLOW) != 0) throwErrno();
  return S_ISDIR(status.st_mode);
}

// The entries of one folder, read and counted.
std::uint64_t listFolder(const std::string& folder) {
  const auto fd = openFolder(AT_FDCWD, folder.c_str());
  std::uint64_t count = 0;
  forEachEntry(fd.get(), [&](const char*, unsigned char) { ++count; });
  return count;
}

// Every entry below the folder read and its status taken by descriptor and name, as a
// snapshot must; nothing kept.
std::uint64_t walkTree(const std::string& tree, unsigned threads) {
  std::atomic<std::uint64_t> count{0};
  FolderJobs::run({openFolder(AT_FDCWD, tree.c_str()), {}}, threads,
                  [&](FolderJob& job, FolderJobs& jobs) {
                    std::uint64_t here = 0;
                    forEachEntry(job.from.get(), [&](const char* name, unsigned char) {
                      struct statx status {};
                      if (::statx(job.from.get(), name, AT_SYMLINK_NOFOLLOW,
                                  STATX_BASIC_STATS | STATX_BTIME, &status) != 0)
                        throwErrno();
                      ++here;
                      if (S_ISDIR(status.stx_mode))
                        jobs.add({openFolder(job.from.get(), name), {}});
                    });
                    count.fetch_add(here, std::memory_order_relaxed);
                  });
  return count.load();
}

// The same folders and files as the tree, made empty inside into: what a copy of the tree
// cannot do without, its data and metadata aside.
std::uint64_t createTree(const std::string& tree, const std::string& into, unsigned threads) {
  const auto destination = openFolder(AT_FDCWD, into.c_str());
  const std::string name = baseName(tree);
  if (::mkdirat(destination.get(), name.c_str(), 0755) != 0) throwErrno();
  std::atomic<std::uint64_t> count{0};
  FolderJobs::run(
      {openFolder(AT_FDCWD, tree.c_str()), openFolder(destination.get(), name.c_str())}, threads,
      [&](FolderJob& job, FolderJobs& jobs) {
        std::uint64_t here = 0;
        forEachEntry(job.from.get(), [&](const char* entry, unsigned char type) {
          ++here;
          if (isFolder(job.from.get(), entry, type)) {
            if (::mkdirat(job.to.get(), entry, 0755) != 0) throwErrno();
            jobs.add({openFolder(job.from.get(), entry), openFolder(job.to.get(), entry)});
          } else {
            openAt(job.to.get(), entry, O_WRONLY | O_CREAT | O_EXCL, 0644);
          }
        });
        count.fetch_add(here, std::memory_order_relaxed);
      });
  return count.load();
}

// One file's bytes copied inside the kernel into a new file of the same name inside into.
std::uint64_t copyRange(const std::string& file, const std::string& into) {
  const auto from = openAt(AT_FDCWD, file.c_str(), O_RDONLY);
  const auto destination = openFolder(AT_FDCWD, into.c_str());
  const auto to =
      openAt(destination.get(), baseName(file).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
  std::uint64_t total = 0;
  for (;;) {
    const ssize_t copied = ::copy_file_range(from.get(), nullptr, to.get(), nullptr, 1 << 30, 0);
    if (copied < 0) {
      if (errno == EINTR) continue;
      throwErrno();
    }
    if (copied == 0) return total;
    total += static_cast<std::uint64_t>(copied);
  }
}

// One rename into the folder, refusing to replace, as a move on one volume is.
std::uint64_t renameInto(const std::string& item, const std::string& into) {
  const std::string to = into + "/" + baseName(item);
  if (::renameat2(AT_FDCWD, item.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) != 0)
    throwErrno();
  return 1;
}

unsigned threadCount(const char* text) {
  const long count = std::strtol(text, nullptr, 10);
  if (count < 1 || count > 256) throw std::invalid_argument("thread count out of range");
  return static_cast<unsigned>(count);
}

int usage() {
  std::fputs("usage: tallowmere-bench-floor getdents FOLDER\n"
             "       tallowmere-bench-floor walk TREE THREADS\n"
             "       tallowmere-bench-floor create TREE INTO THREADS\n"
             "       tallowmere-bench-floor copy-range FILE INTO\n"
             "       tallowmere-bench-floor rename ITEM INTO\n",
             stderr);
  return 2;
}

} // namespace
} // namespace tallowmere::bench::floors

int main(int argc, char** argv) {
  using namespace tallowmere::bench::floors;
  if (argc < 3) return usage();
  const std::string_view task = argv[1];
  try {
    std::uint64_t count = 0;
    if (task == "getdents" && argc == 3)
      count = listFolder(argv[2]);
    else if (task == "walk" && argc == 4)
      count = walkTree(argv[2], threadCount(argv[3]));
    else if (task == "create" && argc == 5)
      count = createTree(argv[2], argv[3], threadCount(argv[4]));
    else if (task == "copy-range" && argc == 4)
      count = copyRange(argv[2], argv[3]);
    else if (task == "rename" && argc == 4)
      count = renameInto(argv[2], argv[3]);
    else
      return usage();
    std::printf("%llu\n", static_cast<unsigned long long>(count));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "tallowmere-bench-floor %s: %s\n", argv[1], error.what());
    return 1;
  }
}
