#include "platform/url.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tallowmere {
namespace {

struct ParseCase {
  const char* text;
  bool parses;
  bool isFile;
  const char* path;
  bool directory;
};

void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << '"' << c.text << '"';
}

class UrlParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UrlParse, TellsFileUrlsOfThisMachineFromEverythingElse) {
  const auto& c = GetParam();
  const auto url = Url::parse(c.text);
  ASSERT_EQ(url.has_value(), c.parses) << c.text;
  if (!url) return;
  EXPECT_EQ(url->isFileURL(), c.isFile) << c.text;
  EXPECT_EQ(url->path(), c.path) << c.text;
  EXPECT_EQ(url->hasDirectoryPath(), c.directory) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlParse,
    ::testing::Values(
        ParseCase{"file:///home/ann/Report%202.txt", true, true, "/home/ann/Report 2.txt", false},
        ParseCase{"file://localhost/home/ann/", true, true, "/home/ann", true},
        ParseCase{"FILE:///a//b/", true, true, "/a/b", true},
        ParseCase{"file:/tmp/x", true, true, "/tmp/x", false},
        ParseCase{"file:///caf%C3%A9", true, true, "/caf\xC3\xA9", false},
        ParseCase{"file:///odd%FFname", true, true, "/odd\xFFname", false},
        ParseCase{"file:///a%3Fb?query#frag", true, true, "/a?b", false},
        ParseCase{"file://fileserver.example/share/x", true, false, "/share/x", false},
        ParseCase{"https://example.com/x", true, false, "/x", false},
        ParseCase{"file:///bad%2", false, false, "", false},
        ParseCase{"file:///nul%00byte", false, false, "", false},
        ParseCase{"file://relative", true, false, "/", true},
        ParseCase{"/plain/path", false, false, "", false}, ParseCase{"", false, false, "", false}));

TEST(Url, OurOwnHostNameIsThisMachine) {
  char host[256] = {};
  ASSERT_EQ(::gethostname(host, sizeof host - 1), 0);
  const auto url = Url::parse(std::string("file://") + host + "/tmp/x");
  ASSERT_TRUE(url);
  EXPECT_TRUE(url->isFileURL());
}

TEST(Url, ComponentsStartWithTheRootSlash) {
  const auto url = Url::file("/Users/ann/Docs");
  EXPECT_EQ(url.pathComponents(), (std::vector<std::string>{"/", "Users", "ann", "Docs"}));
  EXPECT_EQ(url.lastPathComponent(), "Docs");
  EXPECT_EQ(Url::file("/").pathComponents(), (std::vector<std::string>{"/"}));
  EXPECT_EQ(Url::file("/").lastPathComponent(), "/");
}

TEST(Url, StandardizingAppliesDotsButKeepsTheDirectoryMark) {
  const auto url = Url::file("/a/./b/../c/", true).standardizedFileURL();
  EXPECT_EQ(url.path(), "/a/c");
  EXPECT_TRUE(url.hasDirectoryPath());
  EXPECT_EQ(Url::file("/../..").standardizedFileURL().path(), "/");
}

TEST(Url, AppendingAndDeleting) {
  const auto folder = Url::file("/a", true);
  const auto file = folder.appendingFile("b c");
  EXPECT_EQ(file.path(), "/a/b c");
  EXPECT_FALSE(file.hasDirectoryPath());
  EXPECT_TRUE(folder.appendingFolder("d").hasDirectoryPath());
  EXPECT_EQ(file.deletingLastPathComponent(), folder);
  EXPECT_EQ(Url::file("/a").deletingLastPathComponent().path(), "/");
  EXPECT_EQ(Url::file("/").appendingFile("x").path(), "/x");
}

TEST(Url, TextRoundTripsEveryByte) {
  std::string path = "/";
  for (int c = 1; c < 256; ++c) {
    if (c != '/') path += static_cast<char>(c);
  }
  const auto url = Url::file(path);
  const auto back = Url::parse(url.text());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, url);
  EXPECT_EQ(Url::file("/a b", true).text(), "file:///a%20b/");
}

} // namespace
} // namespace tallowmere
