#include "platform/posix/directory_reading.h"

#include "platform/posix/folder_reader.h"

#include "platform/system_error.h"
#include "platform/work_pool.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

namespace tallowmere {
namespace {

DirectoryEntry::Kind kindOf(unsigned char type) {
  switch (type) {
  case DT_DIR:
    return DirectoryEntry::Kind::directory;
  case DT_REG:
    return DirectoryEntry::Kind::regular;
  case DT_LNK:
    return DirectoryEntry::Kind::symlink;
  case DT_UNKNOWN:
    return DirectoryEntry::Kind::unknown;
  default:
    return DirectoryEntry::Kind::other;
  }
}

// getdents64 into buffers of this size, small enough that the entries of the last one are soon
// taken: the kernel took as long for a folder with 16 KiB as with 256 KiB.
constexpr std::size_t bufferWords = 16 * 1024 / sizeof(std::uint64_t);
using Buffer = std::unique_ptr<std::uint64_t[]>;

void takeAll(const std::uint64_t* buffer, long got, EntrySink& sink) {
  visitEntries(buffer, got, [&sink](std::string_view name, unsigned char type) {
    sink.take(name, kindOf(type));
  });
}

// Buffers kept from one reading to the next: a fresh one costs its page faults in the kernel's
// copy.
class SpareBuffers {
public:
  static SpareBuffers& shared() {
    static SpareBuffers spares;
    return spares;
  }
  Buffer take() {
    {
      const std::lock_guard lock(mutex_);
      if (!kept_.empty()) {
        Buffer buffer = std::move(kept_.back());
        kept_.pop_back();
        return buffer;
      }
    }
    return std::make_unique_for_overwrite<std::uint64_t[]>(bufferWords);
  }
  void give(Buffer buffer) {
    constexpr std::size_t most = 16;
    const std::lock_guard lock(mutex_);
    if (kept_.size() < most) kept_.push_back(std::move(buffer));
  }

private:
  std::mutex mutex_;
  std::vector<Buffer> kept_;
};

// One reading of a folder whose entries are taken, in order and one buffer at a time, by a task
// of the work pool while the calling thread reads on. The task ends when it has taken all that
// was read, and another starts with the next buffer; so no task ever waits for the reading.
class Reading {
public:
  struct Filled {
    Buffer buffer;
    long bytes;
  };

  explicit Reading(EntrySink& sink) : sink_(sink) {}
  Reading(const Reading&) = delete;
  Reading& operator=(const Reading&) = delete;
  // Stops the taking after a failure of the reading, and waits for its task.
  ~Reading() {
    {
      const std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    wait();
  }

  // A buffer taken back, or a new one while no more than a few wait to be taken.
  Buffer buffer() {
    constexpr std::size_t mostWaiting = 16;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !spare_.empty() || waiting_.size() < mostWaiting; });
    if (spare_.empty()) {
      lock.unlock();
      return SpareBuffers::shared().take();
    }
    Buffer buffer = std::move(spare_.back());
    spare_.pop_back();
    return buffer;
  }

  void keep(Buffer buffer) {
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(buffer));
  }

  // Bytes of entries read into the buffer; 0 at the end.
  long read(int folderFd, std::uint64_t* into) {
    for (;;) {
      if (sink_.cancelled()) throwErrno(ECANCELED);
      if (const std::exception_ptr failure = failed()) std::rethrow_exception(failure);
      const long got =
          ::syscall(SYS_getdents64, folderFd, into, bufferWords * sizeof(std::uint64_t));
      if (got >= 0) return got;
      if (errno != EINTR) throwErrno();
    }
  }

  void hand(Filled filled) {
    {
      const std::lock_guard lock(mutex_);
      waiting_.push_back(std::move(filled));
      if (taking_) return;
      taking_ = true;
    }
    WorkPool::shared().run([this] { takeWaiting(); });
  }

  // Once every buffer is handed: waits until all are taken, and throws what the taking threw.
  void finish() {
    wait();
    if (const std::exception_ptr failure = failed()) std::rethrow_exception(failure);
  }

private:
  std::exception_ptr failed() {
    const std::lock_guard lock(mutex_);
    return failure_;
  }

  void takeWaiting() {
    for (;;) {
      Filled filled;
      {
        const std::lock_guard lock(mutex_);
        if (waiting_.empty() || stopped_ || failure_) {
          waiting_.clear();
          taking_ = false;
          // Told under the lock: the reading may end as soon as it sees no task.
          changed_.notify_all();
          return;
        }
        filled = std::move(waiting_.front());
        waiting_.pop_front();
      }
      try {
        takeAll(filled.buffer.get(), filled.bytes, sink_);
      } catch (...) {
        const std::lock_guard lock(mutex_);
        failure_ = std::current_exception();
      }
      const std::lock_guard lock(mutex_);
      spare_.push_back(std::move(filled.buffer));
      changed_.notify_all();
    }
  }

  // The calling thread takes queued tasks too, rather than sleep while its own one waits.
  void wait() {
    for (;;) {
      {
        const std::lock_guard lock(mutex_);
        if (!taking_) break;
      }
      if (!WorkPool::shared().help()) break;
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !taking_; });
    for (auto& buffer : spare_)
      SpareBuffers::shared().give(std::move(buffer));
    spare_.clear();
  }

  EntrySink& sink_;
  std::mutex mutex_;
  std::condition_variable changed_; // a buffer taken, or the task ended
  std::deque<Filled> waiting_;
  std::vector<Buffer> spare_;
  bool taking_ = false;
  bool stopped_ = false;
  std::exception_ptr failure_;
};

} // namespace

void readEntries(int folderFd, EntrySink& sink) {
  Reading reading(sink);
  Buffer buffer = reading.buffer();
  const long got = reading.read(folderFd, buffer.get());
  Buffer next = reading.buffer();
  long more = got == 0 ? 0 : reading.read(folderFd, next.get());
  if (more == 0) {
    // A small folder, read in one call: taken here, no thread woken.
    takeAll(buffer.get(), got, sink);
    reading.keep(std::move(buffer));
  } else {
    // A big one: its entries are taken on another thread while the kernel reads the next.
    reading.hand({std::move(buffer), got});
    do {
      reading.hand({std::move(next), more});
      next = reading.buffer();
      more = reading.read(folderFd, next.get());
    } while (more != 0);
    reading.finish();
  }
  reading.keep(std::move(next));
}

std::vector<DirectoryEntry> readEntries(int folderFd) {
  struct Gathered final : EntrySink {
    std::vector<DirectoryEntry> entries;
    void take(std::string_view name, DirectoryEntry::Kind kind) override {
      entries.push_back({std::string(name), kind});
    }
  } gathered;
  readEntries(folderFd, gathered);
  return std::move(gathered.entries);
}

} // namespace tallowmere
