#include "filing/filing.h"
#include "tests/support/filing_fixture.h"
#include "tests/support/tree_image.h"

#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>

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
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      PosixFileSystem own;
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

} // namespace
} // namespace tallowmere::testing
