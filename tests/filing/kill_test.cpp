#include "filing/filing.h"
#include "platform/posix/termination_signals.h"
#include "tests/support/filing_fixture.h"
#include "tests/support/tree_image.h"

#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

namespace tallowmere::testing {
namespace {

class KillInTheMiddle : public FilingTest {
protected:
  static constexpr int parts = 40;
  void SetUp() override {
    makeFolders(tmp / "root/Dest");
    for (int part = 0; part < parts; ++part) {
      const std::string folder = tmp / "big/part" + std::to_string(part);
      makeFolders(folder);
      for (int i = 0; i < 60; ++i)
        writeFile(folder + "/file" + std::to_string(i), std::string(2048 + i, 'a' + part % 26));
    }
    writeFile(tmp / "big/large.bin", std::string(16 << 20, 'L'));
  }

  // The staging folder's payload, if one exists: how far the copy has come.
  int progress() const {
    for (const auto& name : entryNames(tmp / "root/Dest")) {
      if (!name.starts_with(".tallowmere-")) continue;
      std::error_code ignored;
      const std::string payload = tmp / "root/Dest/" + name + "/payload";
      int count = 0;
      for (auto it = std::filesystem::directory_iterator(payload, ignored);
           it != std::filesystem::directory_iterator(); it.increment(ignored))
        ++count;
      return count;
    }
    return std::filesystem::exists(tmp / "root/Dest/big") ? parts + 1 : 0;
  }

  // Runs the copy of big into root/Dest in a child, which `body` starts, and sends the signal
  // once the staging folder holds `at` entries, unless the child ended first. Its wait status.
  int copyInChildUntil(int at, int signal, const std::function<int()>& body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) ::_exit(body());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    bool exited = false;
    while (!exited && progress() < at && std::chrono::steady_clock::now() < deadline) {
      exited = ::waitpid(child, &status, WNOHANG) == child;
      ::sched_yield();
    }
    if (!exited) {
      ::kill(child, signal);
      if (::waitpid(child, &status, 0) != child) return -1;
    }
    return status;
  }
  int copyBig(FileSystem& through) {
    try {
      Filing::transfer(through, Url::file(tmp / "big", true), Url::file(tmp / "root/Dest", true),
                       Url::file(tmp / "root", true), false);
    } catch (const std::system_error& error) {
      return error.code().value() == ECANCELED ? cancelled : 1;
    } catch (...) {
      return 1;
    }
    return 0;
  }
  static constexpr int cancelled = 3;

  // Makes every folder of the source read-only, as a copy makes them once filled.
  void lockSourceFolders() {
    for (int part = 0; part < parts; ++part)
      ::chmod((tmp / "big/part" + std::to_string(part)).c_str(), 0555);
  }
  // A staging folder holds a read-only folder: one that plain removal cannot empty.
  bool stagedReadOnly() {
    for (const auto& name : entryNames(tmp / "root/Dest")) {
      if (!name.starts_with(".tallowmere-")) continue;
      std::error_code ignored;
      const std::string payload = tmp / "root/Dest/" + name + "/payload";
      for (auto it = std::filesystem::directory_iterator(payload, ignored);
           it != std::filesystem::directory_iterator(); it.increment(ignored)) {
        struct stat status {};
        if (::lstat(it->path().c_str(), &status) == 0 && S_ISDIR(status.st_mode) &&
            (status.st_mode & S_IWUSR) == 0)
          return true;
      }
    }
    return false;
  }
  // Removes a finished copy, read-only folders and all.
  void removeCopy() {
    const std::string copy = tmp / "root/Dest/big";
    if (!std::filesystem::exists(copy)) return;
    for (int part = 0; part < parts; ++part)
      ::chmod((copy + "/part" + std::to_string(part)).c_str(), 0755);
    std::filesystem::remove_all(copy);
  }
};

// A child copies a large folder and is killed at a moment the parent picks by watching the
// staging folder fill; the source stays whole and the target name shows nothing, or the whole
// copy when the child finished first.
TEST_F(KillInTheMiddle, LeavesAtMostAHiddenStagingFolder) {
  const TreeImage source = imageOf(tmp / "big");
  std::mt19937 random(20261218);
  constexpr int tries = 12;
  int staged = 0;
  int completed = 0;
  int clean = 0;
  for (int attempt = 0; attempt < tries; ++attempt) {
    const int killAt = std::uniform_int_distribution<int>(0, parts)(random);
    SCOPED_TRACE(::testing::Message() << "attempt " << attempt << ", killed at " << killAt);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixFileSystem own{posix.home()};
      try {
        Filing::transfer(own, Url::file(tmp / "big", true), Url::file(tmp / "root/Dest", true),
                         Url::file(tmp / "root", true), false);
      } catch (...) {
        ::_exit(1);
      }
      ::_exit(0);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    bool exited = false;
    while (!exited && progress() < killAt && std::chrono::steady_clock::now() < deadline) {
      exited = ::waitpid(child, &status, WNOHANG) == child;
      ::sched_yield();
    }
    if (!exited) {
      ::kill(child, SIGKILL);
      ASSERT_EQ(::waitpid(child, &status, 0), child);
    }

    EXPECT_EQ(imageOf(tmp / "big"), source) << "attempt " << attempt;
    bool left = false;
    for (const auto& name : entryNames(tmp / "root/Dest")) {
      if (name.starts_with(".tallowmere-")) {
        left = true;
        std::filesystem::remove_all(tmp / "root/Dest/" + name);
      } else {
        EXPECT_EQ(name, "big") << "attempt " << attempt;
        EXPECT_EQ(imageOf(tmp / "root/Dest/big"), source) << "a partial copy is visible";
        ++completed;
        std::filesystem::remove_all(tmp / "root/Dest/big");
      }
    }
    staged += left ? 1 : 0;
    clean += left ? 0 : 1;
  }
  std::printf("%d kills: %d left a hidden staging folder, %d found the copy complete, %d left "
              "nothing\n",
              tries, staged, completed, clean);
}

// Killed outright, a copy can clean nothing up; what it left, read-only folders inside, goes at
// the next launch, and the source stays whole.
TEST_F(KillInTheMiddle, TheNextLaunchRemovesWhatAKilledCopyLeft) {
  lockSourceFolders();
  const TreeImage source = imageOf(tmp / "big");
  std::mt19937 random(20261219);
  int readOnlyLeft = 0;
  for (int attempt = 0; attempt < 6; ++attempt) {
    // From the second entry on, the first folder of the copy is complete, and read-only.
    const int killAt = std::uniform_int_distribution<int>(2, parts - 5)(random);
    SCOPED_TRACE(::testing::Message() << "attempt " << attempt << ", killed at " << killAt);
    const int status = copyInChildUntil(killAt, SIGKILL, [this] {
      PosixFileSystem own{posix.home()};
      return copyBig(own);
    });
    ASSERT_NE(status, -1);
    readOnlyLeft += stagedReadOnly() ? 1 : 0;

    posix.removeLeftovers(); // what the launch runs
    expectNoStaging(tmp / "root/Dest");
    EXPECT_EQ(imageOf(tmp / "big"), source) << "attempt " << attempt;
    removeCopy();
  }
  EXPECT_GT(readOnlyLeft, 0) << "no kill left a read-only folder behind to remove";
}

// SIGTERM, as at the end of the session, with the handlers installed as the program installs
// them: the copy is cancelled, its transfer removes what it staged, and the child ends by
// itself.
TEST_F(KillInTheMiddle, SIGTERMRollsTheCopyBackAndLeavesNothing) {
  lockSourceFolders();
  const TreeImage source = imageOf(tmp / "big");
  std::mt19937 random(20261220);
  int rolledBack = 0;
  for (int attempt = 0; attempt < 6; ++attempt) {
    const int at = std::uniform_int_distribution<int>(2, parts - 5)(random);
    SCOPED_TRACE(::testing::Message() << "attempt " << attempt << ", ended at " << at);
    const int status = copyInChildUntil(at, SIGTERM, [this] {
      PosixFileSystem own{posix.home()};
      const int wake = watchTerminationSignals();
      int result = -1;
      std::thread copying([&] { result = copyBig(own); });
      // The program's loop: it only watches the pipe, and cancels once woken.
      pollfd watch{wake, POLLIN, 0};
      while (::poll(&watch, 1, -1) < 0) {
      }
      drainTerminationSignals(wake);
      own.cancelCopies();
      copying.join();
      return result;
    });
    ASSERT_TRUE(WIFEXITED(status)) << "the child must end by itself, not by the signal";
    if (WEXITSTATUS(status) == cancelled) {
      ++rolledBack;
      EXPECT_FALSE(std::filesystem::exists(tmp / "root/Dest/big"));
    }
    EXPECT_NE(WEXITSTATUS(status), 1) << "attempt " << attempt;
    expectNoStaging(tmp / "root/Dest");
    EXPECT_EQ(imageOf(tmp / "big"), source) << "attempt " << attempt;
    removeCopy();
  }
  EXPECT_GT(rolledBack, 0) << "no copy was still running when the signal came";
}

} // namespace
} // namespace tallowmere::testing
