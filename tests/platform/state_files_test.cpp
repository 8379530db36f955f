// Texts and lists in the settings file, the quoting that keeps any bytes of theirs, and the
// program's state files, as the Linux services keep them in a home of the test's own.
#include "platform/quoted_text.h"
#include "tests/support/linux_session.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

std::string everyByteButNul() {
  std::string bytes;
  for (int c = 1; c < 256; ++c)
    bytes += static_cast<char>(c);
  return bytes;
}

TEST(QuotedText, AnyBytesReadBackAndOneLineHoldsThem) {
  for (const std::string& text : {std::string(), std::string("plain"), std::string("\"\\\n\t\r"),
                                  everyByteButNul(), std::string("a\0b", 3)}) {
    const auto line = quotedText(text);
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(unquotedText(line), text);
  }
  for (const char* damaged : {"", "\"", "plain", "\"a\"b\"", "\"a\\\"", "\"\\q\"", "\"\\x4\"",
                              "\"\\xg0\"", "\"tab\there\"", "\"a\"tail"})
    EXPECT_EQ(unquotedText(damaged), std::nullopt) << damaged;
}

struct Home : LinuxSession {
  std::string settings() const { return tmp / "config/tallowmere/settings"; }
};

TEST(StoredSettings, TextsAndListsReadBackBesideTheSwitches) {
  Home home;
  const std::vector<std::string> folders{"/a\nb", "/\"quoted\"\t\\", "/" + everyByteButNul()};
  {
    auto services = home.services();
    services.setBoolDefault("alwaysCopy", true);
    services.setTextDefault("hoverDelay", "relaxed");
    services.setListDefault("pinnedFolders", folders);
  }
  auto services = home.services();
  EXPECT_TRUE(services.boolDefault("alwaysCopy"));
  EXPECT_EQ(services.textDefault("hoverDelay"), "relaxed");
  EXPECT_EQ(services.listDefault("pinnedFolders"), folders);
  // A setting of another kind reads as none.
  EXPECT_EQ(services.textDefault("alwaysCopy"), std::nullopt);
  EXPECT_FALSE(services.boolDefault("hoverDelay"));
  EXPECT_TRUE(services.listDefault("hoverDelay").empty());

  services.setListDefault("pinnedFolders", {"/only"});
  EXPECT_EQ(home.services().listDefault("pinnedFolders"), std::vector<std::string>{"/only"});
  services.setListDefault("pinnedFolders", {});
  services.removeDefault("hoverDelay");
  EXPECT_EQ(readFile(home.settings()), "alwaysCopy=true\n");
  EXPECT_THROW(services.setTextDefault("a=b", "x"), std::system_error);
  EXPECT_THROW(services.setListDefault("a[]", {"x"}), std::system_error);
}

TEST(StoredSettings, LinesThatAreNotSettingsAreLeftOut) {
  Home home;
  makeFolders(home.tmp / "config/tallowmere");
  writeFile(home.settings(), "alwaysCopy=true\nhoverDelay=relaxed\npinned[]=\"/a\npinned[]=\"/b\"\n"
                             "name=\"bad \\q\"\n");
  auto services = home.services();
  EXPECT_TRUE(services.boolDefault("alwaysCopy"));
  EXPECT_EQ(services.textDefault("hoverDelay"), std::nullopt) << "unquoted";
  EXPECT_EQ(services.listDefault("pinned"), std::vector<std::string>{"/b"});
  EXPECT_EQ(services.textDefault("name"), std::nullopt);
}

TEST(StateFiles, AreKeptInTheStateFolderTheUsersAlone) {
  Home home;
  home.variables["XDG_STATE_HOME"] = home.tmp / "state";
  auto services = home.services();
  EXPECT_EQ(services.readState("history", 1024), std::nullopt);
  const std::string bytes("any\0bytes\n", 10);
  services.writeState("history", bytes);
  EXPECT_EQ(services.readState("history", 1024), bytes);
  EXPECT_EQ(readFile(home.tmp / "state/tallowmere/history"), bytes);
  struct stat status {};
  ASSERT_EQ(::stat((home.tmp / "state/tallowmere").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u);
  ASSERT_EQ(::stat((home.tmp / "state/tallowmere/history").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  services.writeState("history", "again");
  EXPECT_EQ(services.readState("history", 1024), "again");
  EXPECT_EQ(entryNames(home.tmp / "state/tallowmere"), std::vector<std::string>{"history"})
      << "no temporary file left";

  // Without XDG_STATE_HOME, or with a relative one: ~/.local/state.
  home.variables["XDG_STATE_HOME"] = "relative";
  auto other = home.services();
  other.writeState("recent", "r");
  EXPECT_EQ(readFile(home.tmp / ".local/state/tallowmere/recent"), "r");
  EXPECT_THROW(other.writeState("../escape", "x"), std::system_error);
  EXPECT_EQ(other.readState("../escape", 10), std::nullopt);
}

TEST(StateFiles, OneOverItsLimitReadsAsNoneToldOnce) {
  Home home;
  home.variables["XDG_STATE_HOME"] = home.tmp / "state";
  auto services = home.services();
  services.writeState("history", std::string(2048, 'x'));
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(services.readState("history", 1024), std::nullopt);
  EXPECT_EQ(services.readState("history", 1024), std::nullopt);
  const std::string told = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("larger than 1 KiB"), std::string::npos) << told;
  EXPECT_EQ(told.find('\n'), told.size() - 1) << "told once: " << told;
}

} // namespace
} // namespace tallowmere::testing
