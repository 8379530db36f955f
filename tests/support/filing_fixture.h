#pragma once

#include "platform/posix/posix_file_system.h"
#include "tests/support/expect.h"
#include "tests/support/faulty_file_system.h"
#include "tests/support/home_folder.h"
#include "tests/support/state_folder.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace tallowmere::testing {

// Real files in a fresh folder, reached through a file system that a test can script.
class FilingTest : public ::testing::Test {
protected:
  using Call = FaultyFileSystem::Call;

  Url file(const std::string& name) const { return Url::file(tmp / name); }
  Url folder(const std::string& name) const { return Url::file(tmp / name, true); }
  Url root() const { return tmp.url(); }

  StateFolder state;
  TemporaryFolder tmp;
  PosixFileSystem posix{sessionHomeFolder()};
  FaultyFileSystem fs{posix};
};

// The one check every failure after staging began must pass: no staging folder remains.
inline void expectNoStaging(const std::string& folder) {
  for (const auto& name : entryNames(folder)) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(name.starts_with(".tallowmere-")) << "left behind in " << folder << ": " << name;
  }
}

} // namespace tallowmere::testing
