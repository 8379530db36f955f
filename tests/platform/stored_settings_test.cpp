// The settings and user-dirs.dirs files as the Linux services read and write them, in a home of
// the test's own.
#include "platform/linux/linux_services.h"
#include "tests/support/linux_session.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <system_error>

namespace tallowmere::testing {
namespace {

constexpr std::size_t limit = 64 * 1024;

// A fresh home whose configuration folder already holds the program's folder.
struct Home : LinuxSession {
  Home() { makeFolders(tmp / "config/tallowmere"); }
  std::string settings() const { return tmp / "config/tallowmere/settings"; }
  std::string userDirs() const { return tmp / "config/user-dirs.dirs"; }
};

// What stands in a configuration file's place: each is read as no file at all, at once.
struct Stand {
  const char* name;
  std::function<void(const std::string& path, const std::string& usable)> make;
};

const Stand stands[] = {
    {"a FIFO",
     [](const std::string& path, const std::string&) {
       if (::mkfifo(path.c_str(), 0600) != 0)
         throw std::system_error(errno, std::generic_category(), path);
     }},
    {"a link to /dev/zero",
     [](const std::string& path, const std::string&) { makeLink("/dev/zero", path); }},
    {"a link to /dev/urandom",
     [](const std::string& path, const std::string&) { makeLink("/dev/urandom", path); }},
    {"a file over 64 KiB",
     [](const std::string& path, const std::string& usable) {
       writeFile(path, usable + std::string(limit + 1 - usable.size(), '#'));
     }},
};

TEST(StoredSettings, ASettingsFileThatIsNoSmallRegularFileReadsAsNoSettings) {
  for (const auto& stand : stands) {
    SCOPED_TRACE(stand.name);
    Home home;
    stand.make(home.settings(), "alwaysCopy=true\n");
    auto services = home.services();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(services.boolDefault("alwaysCopy")) << stand.name;
    EXPECT_FALSE(services.boolDefault("setupComplete")) << stand.name;
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(home.settings()), std::string::npos) << stand.name << ": " << told;
    EXPECT_EQ(told.find('\n'), told.size() - 1) << stand.name << ": told once, " << told;
  }
}

TEST(StoredSettings, AUserDirsFileThatIsNoSmallRegularFileReadsAsNone) {
  for (const auto& stand : stands) {
    SCOPED_TRACE(stand.name);
    Home home;
    stand.make(home.userDirs(), "XDG_DESKTOP_DIR=\"/data/Desk\"\n");
    auto services = home.services();
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(services.userFolder(UserFolder::desktop), home.tmp / "Desktop") << stand.name;
    EXPECT_EQ(services.userFolder(UserFolder::documents), home.tmp.path()) << stand.name;
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find(home.userDirs()), std::string::npos) << stand.name << ": " << told;
    EXPECT_EQ(told.find('\n'), told.size() - 1) << stand.name << ": told once, " << told;
  }
}

TEST(StoredSettings, FilesUpToTheLimitAreRead) {
  Home home;
  const std::string line = "alwaysCopy=true\n";
  writeFile(home.settings(), line + std::string(limit - line.size(), '#'));
  const std::string dirs = "XDG_DESKTOP_DIR=\"/data/Desk\"\n";
  writeFile(home.userDirs(), dirs + std::string(limit - dirs.size(), '#'));
  auto services = home.services();
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(services.boolDefault("alwaysCopy"));
  EXPECT_EQ(services.userFolder(UserFolder::desktop), "/data/Desk");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(StoredSettings, AChangeIsWrittenWholeAndNothingElseStaysBehind) {
  Home home;
  auto services = home.services();
  services.setBoolDefault("alwaysCopy", true);
  services.setBoolDefault("setupComplete", true);
  services.removeDefault("alwaysCopy");
  EXPECT_EQ(readFile(home.settings()), "setupComplete=true\n");
  EXPECT_EQ(entryNames(home.tmp / "config/tallowmere"), std::vector<std::string>{"settings"});
  EXPECT_TRUE(home.services().boolDefault("setupComplete"));
}

// A folder that cannot take the settings: read-only for an ordinary user, or below a regular
// file, which even root cannot write into.
TEST(StoredSettings, AChangeThatCannotBeWrittenThrowsAndHoldsForTheRun) {
  const struct {
    const char* name;
    bool asRoot;
    std::function<void(Home&)> spoil;
  } cases[] = {
      {"a read-only folder", false,
       [](Home& home) {
         std::filesystem::permissions(home.tmp / "config/tallowmere", std::filesystem::perms(0500));
       }},
      {"a folder below a regular file", true,
       [](Home& home) {
         writeFile(home.tmp / "plain");
         home.variables["XDG_CONFIG_HOME"] = home.tmp / "plain";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.asRoot && ::geteuid() == 0) continue; // root writes into a read-only folder
    Home home;
    home.services().setBoolDefault("folderReviewPending", true);
    c.spoil(home);
    auto services = home.services();
    EXPECT_THROW(services.setBoolDefault("setupComplete", true), std::system_error) << c.name;
    EXPECT_THROW(services.removeDefault("setupComplete"), std::system_error) << c.name;
    EXPECT_FALSE(services.boolDefault("setupComplete")) << c.name;
    EXPECT_THROW(services.setBoolDefault("alwaysCopy", true), std::system_error) << c.name;
    EXPECT_TRUE(services.boolDefault("alwaysCopy")) << c.name;
    // The next run finds what was stored before.
    EXPECT_FALSE(home.services().boolDefault("alwaysCopy")) << c.name;
    std::filesystem::permissions(home.tmp / "config/tallowmere", std::filesystem::perms(0700));
    if (c.asRoot) continue;
    EXPECT_TRUE(home.services().boolDefault("folderReviewPending")) << c.name;
    EXPECT_EQ(entryNames(home.tmp / "config/tallowmere"), std::vector<std::string>{"settings"});
    // Once the folder takes it again, the next change stores what held for the run too.
    services.removeDefault("folderReviewPending");
    EXPECT_EQ(readFile(home.settings()), "alwaysCopy=true\n") << c.name;
  }
}

} // namespace
} // namespace tallowmere::testing
