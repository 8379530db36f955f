#include "platform/url.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>

#include <unistd.h>

namespace tallowmere {
namespace {

using namespace std::string_literals;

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

std::string ownHostName() {
  char host[256] = {};
  EXPECT_EQ(::gethostname(host, sizeof host - 1), 0);
  return host;
}

// Another machine may carry our name; only the empty host and "localhost" are surely ours.
TEST(Url, OurOwnHostNameIsNotThisMachine) {
  const std::string host = ownHostName();
  ASSERT_FALSE(host.empty());
  const auto url = Url::parse("file://" + host + "/tmp/x");
  ASSERT_TRUE(url);
  EXPECT_FALSE(url->isFileURL());
  EXPECT_FALSE(Url::dragged("file://" + host + "/tmp/x"));
}

TEST(Url, APathWithANulIsNoFile) {
  EXPECT_THROW(Url::file(std::string("/tmp/a\0b", 8)), std::invalid_argument);
  EXPECT_THROW(Url::file(std::string("a\0", 2), true), std::invalid_argument);
  EXPECT_THROW(Url::file(std::string(1, '\0')), std::invalid_argument);
  EXPECT_EQ(Url::file("/tmp/a").path(), "/tmp/a");
}

struct DraggedCase {
  std::string text;
  std::optional<std::string> path; // none: refused
  bool directory = false;
};

void PrintTo(const DraggedCase& c, std::ostream* out) {
  *out << ::testing::PrintToString(c.text);
}

class UrlDragged : public ::testing::TestWithParam<DraggedCase> {};

TEST_P(UrlDragged, NamesExactlyTheFileTheSenderMeantOrNothing) {
  const auto& c = GetParam();
  const auto url = Url::dragged(c.text);
  ASSERT_EQ(url.has_value(), c.path.has_value()) << (url ? url->path() : "refused");
  if (!url) return;
  EXPECT_EQ(url->path(), *c.path);
  EXPECT_EQ(url->hasDirectoryPath(), c.directory);
  EXPECT_TRUE(url->isFileURL());
  EXPECT_EQ(url->host(), "");
  EXPECT_EQ(Url::dragged(url->text()), url) << "what we write names the same file";
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlDragged,
    ::testing::Values(
        DraggedCase{"file:///home/ann/Report%202.txt", "/home/ann/Report 2.txt"},
        DraggedCase{"file:///home/ann/Docs/", "/home/ann/Docs", true},
        DraggedCase{"file:///a//b", "/a/b"}, DraggedCase{"file:/", "/", true},
        // A NUL ends the path where the system reads it: "/tmp/a" would be moved.
        DraggedCase{"file:///tmp/a%00b", {}}, DraggedCase{"file:///tmp/a\0b"s, {}},
        // Hosts: none and localhost are this machine, every other one is not.
        DraggedCase{"file://localhost/path", "/path"},
        DraggedCase{"file://LocalHost/path/", "/path", true},
        DraggedCase{"file://local%68ost/path", "/path"}, DraggedCase{"file://elsewhere/path", {}},
        DraggedCase{"file://localhost.example/a", {}}, DraggedCase{"file://ann@localhost/a", {}},
        DraggedCase{"file://localhost:21/a", {}}, DraggedCase{"file://localhost", {}},
        DraggedCase{"file://", {}}, DraggedCase{"file:////server/share/a", {}},
        DraggedCase{"file://///a", {}},
        // A file name cannot hold a slash.
        DraggedCase{"file:///a%2Fb", {}}, DraggedCase{"file:///a%2fb/", {}},
        DraggedCase{"file:///a%2F..%2Fetc", {}},
        // Dots are refused, encoded or not; names that only begin with dots are names.
        DraggedCase{"file:///a/b/../c", {}}, DraggedCase{"file:///a/./c", {}},
        DraggedCase{"file:///a/%2E%2E/c", {}}, DraggedCase{"file:///a/%2e", {}},
        DraggedCase{"file:///..", {}}, DraggedCase{"file:///a/../", {}},
        DraggedCase{"file:///a/..b/.c", "/a/..b/.c"}, DraggedCase{"file:///a/.../", "/a/...", true},
        // Names are bytes, UTF-8 or not, encoded or not.
        DraggedCase{"file:///odd%FFname", "/odd\xFFname"},
        DraggedCase{"file:///caf%C3%A9", "/caf\xC3\xA9"},
        DraggedCase{"file:///caf\xC3\xA9 \xFF", "/caf\xC3\xA9 \xFF"},
        DraggedCase{"file:///bad%2", {}}, DraggedCase{"file:///bad%zz", {}},
        DraggedCase{"file:///tab\there", {}}, DraggedCase{"file:///a\nb", {}},
        DraggedCase{"file:///del\x7F", {}},
        // What a query or fragment would cut off could be part of the name.
        DraggedCase{"file:///a?b", {}}, DraggedCase{"file:///a#b", {}},
        DraggedCase{"file:///a/?", {}}, DraggedCase{"file:///a%3Fb%23c", "/a?b#c"},
        // The short forms, and the scheme in any case.
        DraggedCase{"file:/tmp/x", "/tmp/x"}, DraggedCase{"file:tmp/x", {}},
        DraggedCase{"file:", {}}, DraggedCase{"FILE:///up", "/up"},
        DraggedCase{"File:/up/", "/up", true},
        // Not file URLs at all.
        DraggedCase{"https://example.com/x", {}}, DraggedCase{"files:///x", {}},
        DraggedCase{"/plain/path", {}}, DraggedCase{"", {}}, DraggedCase{"file", {}}));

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
