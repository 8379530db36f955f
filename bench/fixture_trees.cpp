#include "bench/fixture_trees.h"

#include "platform/posix/file_descriptor.h"
#include "platform/system_error.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace tallowmere::bench {
namespace {

FileDescriptor openFolder(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) throwErrno();
  return FileDescriptor(fd);
}

FileDescriptor createFile(int folder, const std::string& name) {
  const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throwErrno();
  return FileDescriptor(fd);
}

void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0) {
      if (errno == EINTR) continue;
      throwErrno();
    }
    data += put;
    size -= static_cast<std::size_t>(put);
  }
}

std::string smallFileText(std::size_t index) {
  std::string text;
  const std::size_t size = 200 + index * 37 % 300;
  while (text.size() < size)
    text += "Entry " + std::to_string(index) + ", line " + std::to_string(text.size()) + ".\n";
  text.resize(size);
  return text;
}

} // namespace

std::string mixedName(std::size_t index, bool folder) {
  // Distinct as bytes, none a prefix of another followed by its separator: the word tells
  // index % 16, the two numbers the rest.
  static constexpr const char* words[16] = {"Report",
                                            "report",
                                            "Caf\xc3\xa9",
                                            "Cafe\xcc\x81",
                                            "\xc3\x9c"
                                            "ber",
                                            "U\xcc\x88"
                                            "ber",
                                            "na\xc3\xafve",
                                            "IMG",
                                            "img",
                                            "R\xc3\xa9sum\xc3\xa9",
                                            "ZO\xc3\x8b",
                                            "\xc3\x85ngstr\xc3\xb6m",
                                            "Track",
                                            "pi\xc3\xb1"
                                            "ata",
                                            "E\xcc\x81"
                                            "cole",
                                            "scan"};
  static constexpr const char* separators[4] = {" ", "_", "-", " - "};
  static constexpr const char* extensions[4] = {".txt", ".pdf", ".JPG", ".tar.gz"};
  const std::size_t word = index % 16;
  const std::size_t rest = index / 16;
  std::string name = std::string(words[word]) + separators[word % 4] + std::to_string(rest % 1000) +
                     " (" + std::to_string(rest / 1000) + ")";
  if (!folder) name += extensions[(word + rest) % 4];
  return name;
}

void makeFolder(const std::string& path) {
  if (::mkdir(path.c_str(), 0755) != 0) throwErrno();
}

void makeEmptyFiles(const std::string& folder, std::size_t count) {
  const auto at = openFolder(folder);
  for (std::size_t i = 0; i < count; ++i)
    createFile(at.get(), mixedName(i));
}

void makeTree(const std::string& path, std::size_t folders, std::size_t filesPerFolder,
              bool empty) {
  makeFolder(path);
  for (std::size_t f = 0; f < folders; ++f) {
    const std::string folder = path + "/" + mixedName(f, true);
    makeFolder(folder);
    const auto at = openFolder(folder);
    for (std::size_t i = 0; i < filesPerFolder; ++i) {
      const auto file = createFile(at.get(), mixedName(i));
      if (empty) continue;
      const std::string text = smallFileText(f * filesPerFolder + i);
      writeAll(file.get(), text.data(), text.size());
    }
  }
}

void writeLargeFile(const std::string& path, std::int64_t bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) throwErrno();
  const FileDescriptor file(fd);
  std::vector<std::uint64_t> chunk((8 << 20) / sizeof(std::uint64_t));
  std::uint64_t state = 0x9E3779B97F4A7C15u;
  for (std::int64_t left = bytes; left > 0;) {
    for (auto& word : chunk) {
      // xorshift64: never zero, and no two chunks alike.
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      word = state;
    }
    const auto size =
        static_cast<std::size_t>(std::min<std::int64_t>(left, chunk.size() * sizeof(chunk[0])));
    writeAll(file.get(), reinterpret_cast<const char*>(chunk.data()), size);
    left -= static_cast<std::int64_t>(size);
  }
  if (::fsync(file.get()) != 0) throwErrno();
}

void settle(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throwErrno();
  const FileDescriptor file(fd);
  if (::syncfs(file.get()) != 0) throwErrno();
}

void removeAll(const std::string& path) {
  std::filesystem::remove_all(path);
}

void emptyFolder(const std::string& path) {
  // A copy of a tree of thousands of folders goes away several folders at a time.
  std::vector<std::filesystem::path> left;
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    if (entry.is_directory() && !entry.is_symlink()) {
      for (const auto& inner : std::filesystem::directory_iterator(entry.path()))
        left.push_back(inner.path());
    }
  }
  std::atomic<std::size_t> next{0};
  std::mutex failing;
  std::exception_ptr failure;
  const auto work = [&] {
    for (std::size_t i = next++; i < left.size(); i = next++) {
      try {
        std::filesystem::remove_all(left[i]);
      } catch (...) {
        const std::lock_guard lock(failing);
        if (!failure) failure = std::current_exception();
      }
    }
  };
  std::vector<std::thread> helpers;
  for (int i = 1; i < 8; ++i)
    helpers.emplace_back(work);
  work();
  for (auto& helper : helpers)
    helper.join();
  if (failure) std::rethrow_exception(failure);
  for (const auto& entry : std::filesystem::directory_iterator(path))
    std::filesystem::remove_all(entry.path());
}

} // namespace tallowmere::bench
