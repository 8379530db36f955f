#include "notices/notice.h"

#include "platform/linux/linux_services.h"
#include "platform/sim/sim_services.h"
#include "tests/support/expect.h"
#include "tests/support/temporary_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

namespace tallowmere::testing {
namespace {

using Paragraphs = std::vector<std::string>;

// Notice files in a fresh folder, found by the program as its resources.
struct Shelf {
  void put(Notice notice, const std::string& text) {
    const std::string file = std::string(notice.rawValue()) + ".txt";
    writeFile(tmp / file, text);
    services.setResource(file, tmp / file);
  }
  Paragraphs read(Notice notice) { return notice.paragraphs(services); }

  TemporaryFolder tmp;
  SimServices services;
};

TEST(Notice, RawValuesAndTitles) {
  ASSERT_EQ(Notice::allCases().size(), 2u);
  EXPECT_EQ(Notice::allCases()[0], Notice::privacy);
  EXPECT_EQ(Notice::allCases()[1], Notice::terms);
  EXPECT_EQ(Notice(Notice::privacy).title(), "Privacy Policy");
  EXPECT_EQ(Notice(Notice::terms).title(), "Terms of Use");

  EXPECT_EQ(Notice::fromRawValue("privacy"), Notice::privacy);
  EXPECT_EQ(Notice::fromRawValue("terms"), Notice::terms);
  for (const char* other : {"Privacy", "TERMS", "terms ", "privacy.txt", "", "term"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(Notice::fromRawValue(other), std::nullopt) << other;
  }
}

TEST(Notice, ParagraphsOfAText) {
  struct Case {
    const char* name;
    std::string text;
    Paragraphs expected;
  };
  const Case cases[] = {
      {"the three-paragraph example",
       "Intro\n\n## Data\n\nWe keep nothing",
       {"Intro", "## Data", "We keep nothing"}},
      {"blank lines at both ends", "\n\n\nIntro\n\nEnd\n\n\n", {"Intro", "End"}},
      {"three line feeds", "One\n\n\nTwo", {"One", "\nTwo"}},
      {"four line feeds", "One\n\n\n\nTwo", {"One", "", "Two"}},
      {"single line feeds stay", "a\nb\n\nc\nd\n", {"a\nb", "c\nd"}},
      {"lines ending in CR LF",
       "Intro\r\n\r\n## Data\r\n\r\nWe keep nothing\r\n",
       {"Intro\r\n\r\n## Data\r\n\r\nWe keep nothing"}},
      {"a carriage return between line feeds", "a\n\r\nb", {"a\n\r\nb"}},
      {"pieces are not trimmed", "a\n\n  b  \n\n\tc", {"a", "  b  ", "\tc"}},
      {"Unicode white space at the ends",
       "\u00A0\u2028 \tIntro \u00E9\u3000\n\u2029\u0085",
       {"Intro \u00E9"}},
      {"a byte order mark", "\xEF\xBB\xBF## Data\n\nx", {"## Data", "x"}},
      {"an empty file", "", {""}},
      {"only white space", " \n\n\t\r\n", {""}},
      {"one line", "Just one line", {"Just one line"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shelf shelf;
    shelf.put(Notice::terms, c.text);
    EXPECT_EQ(shelf.read(Notice::terms), c.expected) << c.name;
  }
}

TEST(Notice, OnlyTwoNumberSignsAndASpaceMakeAHeading) {
  struct Case {
    const char* paragraph;
    std::optional<std::string_view> heading;
  };
  const Case cases[] = {
      {"## Data", "Data"},           {"## Two\nlines", "Two\nlines"},
      {"##  Spaced", " Spaced"},     {"## ", ""},
      {"### Data", std::nullopt},    {"##Data", std::nullopt},
      {"#\u00A0Data", std::nullopt}, {" ## Data", std::nullopt},
      {"##\tData", std::nullopt},    {"Intro ## Data", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.paragraph);
    EXPECT_EQ(sectionHeading(c.paragraph), c.heading) << c.paragraph;
  }
}

TEST(Notice, AMissingResourceIsAnIssue) {
  Shelf shelf;
  shelf.put(Notice::terms, "Terms");
  EXPECT_EQ(outcome([&] { shelf.read(Notice::privacy); }),
            "This copy of Tallowmere is missing its Privacy Policy.");
  shelf.services.setResource("terms.txt", std::nullopt);
  EXPECT_EQ(outcome([&] { shelf.read(Notice::terms); }),
            "This copy of Tallowmere is missing its Terms of Use.");
}

TEST(Notice, TextThatIsNotUtf8IsThePlatformsError) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"a byte that never starts a character", "ok\xFF", false},
      {"a lone continuation byte", "\x80ok", false},
      {"an overlong form", "\xC0\x80", false},
      {"an overlong three-byte form", "\xE0\x80\xAF", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"cut short at the end", "text \xE2\x82", false},
      {"cut short before white space", "\xE2\x82 \n", false},
      {"Latin-1", "Caf\xE9", false},
      {"U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"U+0800 and U+FFFD", "\xE0\xA0\x80\xEF\xBF\xBD", true},
      {"a NUL byte", std::string("a\0b", 3), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Shelf shelf;
    shelf.put(Notice::privacy, c.text);
    EXPECT_EQ(outcome([&] { shelf.read(Notice::privacy); }),
              c.valid ? "no error" : errnoText(EILSEQ))
        << c.name;
  }
}

TEST(Notice, AResourceThatCannotBeReadIsThePlatformsError) {
  Shelf shelf;
  makeFolders(shelf.tmp / "privacy.txt");
  shelf.services.setResource("privacy.txt", shelf.tmp / "privacy.txt");
  EXPECT_EQ(outcome([&] { shelf.read(Notice::privacy); }), errnoText(EISDIR));
  // Found, then gone before it was read: the platform's error, not a missing notice.
  shelf.services.setResource("terms.txt", shelf.tmp / "gone.txt");
  EXPECT_EQ(outcome([&] { shelf.read(Notice::terms); }), errnoText(ENOENT));
}

TEST(Notice, TheResourcesFolderBesideTheProgram) {
  struct Case {
    const char* name;
    std::vector<std::string> files; // under the installation's top folder
    std::optional<std::string> privacy;
    std::optional<std::string> terms;
  };
  const Case cases[] = {
      {"beside the executable",
       {"bin/resources/privacy.txt", "bin/resources/terms.txt"},
       "bin/resources/privacy.txt",
       "bin/resources/terms.txt"},
      {"installed under share",
       {"share/tallowmere/privacy.txt", "share/tallowmere/terms.txt"},
       "bin/../share/tallowmere/privacy.txt",
       "bin/../share/tallowmere/terms.txt"},
      {"the folder beside the executable first",
       {"bin/resources/privacy.txt", "share/tallowmere/privacy.txt", "share/tallowmere/terms.txt"},
       "bin/resources/privacy.txt",
       std::nullopt},
      {"none", {"bin/privacy.txt", "share/privacy.txt"}, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TemporaryFolder top;
    makeFolders(top / "bin");
    for (const auto& file : c.files) {
      makeFolders((top / file).substr(0, (top / file).rfind('/')));
      writeFile(top / file, file);
    }
    LinuxServices services([](const std::string&) { return std::nullopt; }, top / "bin/tallowmere");
    const auto where = [&](const std::optional<std::string>& file) {
      return file ? std::optional(top / *file) : std::nullopt;
    };
    EXPECT_EQ(services.resource("privacy", "txt"), where(c.privacy)) << c.name;
    EXPECT_EQ(services.resource("terms", "txt"), where(c.terms)) << c.name;
    if (c.privacy) {
      EXPECT_EQ(Notice(Notice::privacy).paragraphs(services),
                Paragraphs{readFile(top / *c.privacy)});
    }
  }
}

// The notices that ship with the program, found as the built test program finds them.
TEST(Notice, TheShippedNoticesRead) {
  LinuxServices services;
  for (const Notice notice : Notice::allCases()) {
    SCOPED_TRACE(notice.title());
    const auto paragraphs = notice.paragraphs(services);
    ASSERT_GE(paragraphs.size(), 4u);
    EXPECT_FALSE(sectionHeading(paragraphs.front())) << "the text opens with body text";
    int headings = 0;
    for (const auto& paragraph : paragraphs) {
      EXPECT_FALSE(paragraph.empty() || paragraph.starts_with('\n') || paragraph.ends_with('\n'))
          << "one blank line between paragraphs: " << paragraph;
      if (const auto heading = sectionHeading(paragraph)) {
        ++headings;
        EXPECT_EQ(heading->find('\n'), std::string_view::npos) << *heading;
      }
    }
    EXPECT_GE(headings, 3);
  }
}

} // namespace
} // namespace tallowmere::testing
