#include "filing/filing.h"
#include "tests/support/filing_fixture.h"

namespace tallowmere::testing {
namespace {

constexpr const char* changed = "The destination changed. Choose the folder again.";

class Checked : public FilingTest {
protected:
  void SetUp() override {
    makeFolders(tmp / "root/Docs/Inner");
    makeFolders(tmp / "root/Doc");
    makeFolders(tmp / "outside");
    makeLink(tmp / "root/Docs", tmp / "root/LinkInside");
    makeLink(tmp / "outside", tmp / "root/LinkOutside");
    writeFile(tmp / "root/file.txt");
  }
  std::string check(const std::string& destination, const std::string& rootPath) {
    return outcome(
        [&] { Filing::checked(fs, Url::file(destination, true), Url::file(rootPath, true)); });
  }
};

TEST_F(Checked, AcceptsFoldersInsideTheRoot) {
  const auto result =
      Filing::checked(fs, Url::file(tmp / "root/Docs/./Inner/../Inner"), Url::file(tmp / "root"));
  EXPECT_EQ(result.path(), tmp / "root/Docs/Inner");
  EXPECT_TRUE(result.hasDirectoryPath());
  EXPECT_EQ(Filing::checked(fs, folder("root"), folder("root")).path(), tmp / "root");
}

TEST_F(Checked, RefusesWhatIsOutsideLinkedOrNoFolder) {
  const std::string root = tmp / "root";
  const struct {
    std::string destination;
    std::string root;
    std::string expected;
  } cases[] = {
      {tmp / "outside", root, changed},
      {tmp / "root/LinkInside", root, changed},       // a link whose target lies inside
      {tmp / "root/LinkInside/Inner", root, changed}, // a link along the way
      {tmp / "root/LinkOutside", root, changed},
      {tmp / "root/Docs", tmp / "root/Doc", changed}, // a sibling sharing the root's prefix
      {tmp / "root/file.txt", root, changed},
      {tmp / "root/Gone", root, changed},           // renamed or removed since it was chosen
      {tmp / "root/file.txt/Inner", root, changed}, // a file where a folder was on the way
      {tmp / "root/Docs/..", root, "no error"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.destination);
    EXPECT_EQ(check(c.destination, c.root), c.expected) << c.destination;
  }
}

TEST_F(Checked, AKindThatCannotBeReadIsThePlatformsError) {
  fs.fail(Call::status, "/root/Docs/Inner", EIO, 2); // the resolving, then the kind
  EXPECT_EQ(check(tmp / "root/Docs/Inner", tmp / "root"), errnoText(EIO));
}

TEST_F(Checked, ARootReachedThroughALinkAdmitsNothing) {
  makeLink(tmp / "root", tmp / "rootLink");
  EXPECT_EQ(check(tmp / "rootLink/Docs", tmp / "rootLink"), changed);
  EXPECT_EQ(check(tmp / "root/Docs", tmp / "rootLink"), changed);
}

TEST_F(Checked, RefusesUrlsThatAreNoLocalFiles) {
  const auto remote = *Url::parse("file://fileserver.example" + tmp / "root/Docs");
  const auto web = *Url::parse("https://example.com/" + tmp / "root");
  EXPECT_EQ(outcome([&] { Filing::checked(fs, remote, folder("root")); }), changed);
  EXPECT_EQ(outcome([&] { Filing::checked(fs, folder("root/Docs"), web); }), changed);
}

TEST_F(Checked, CanonicallyEquivalentSpellingsOfTheRootMatch) {
  const std::string composed = "Caf\xC3\xA9";    // é as one code point
  const std::string decomposed = "Cafe\xCC\x81"; // e and a combining acute accent
  makeFolders(tmp / composed + "/Sub");
  EXPECT_EQ(check(tmp / composed + "/Sub", tmp / decomposed), "no error");
  makeFolders(tmp / decomposed + "/Sub");
  EXPECT_EQ(check(tmp / decomposed + "/Sub", tmp / composed), "no error");
  // Equivalence is not case folding.
  EXPECT_EQ(check(tmp / composed + "/Sub", tmp / "CAF\xC3\x89"), changed);
}

TEST_F(Checked, CanonicalResolvesLinksAndKeepsMissingTails) {
  EXPECT_EQ(Filing::canonical(fs, folder("root/LinkInside/Inner")).path(), tmp / "root/Docs/Inner");
  EXPECT_EQ(Filing::canonical(fs, folder("root/./Docs/../Doc")).path(), tmp / "root/Doc");
  EXPECT_EQ(Filing::canonical(fs, folder("root/LinkOutside/not/there")).path(),
            tmp / "outside/not/there");
  makeLink("../Docs/Inner", tmp / "root/Doc/relative");
  EXPECT_EQ(Filing::canonical(fs, folder("root/Doc/relative")).path(), tmp / "root/Docs/Inner");
  makeLink(tmp / "loopB", tmp / "loopA");
  makeLink(tmp / "loopA", tmp / "loopB");
  EXPECT_NO_THROW(Filing::canonical(fs, folder("loopA/x")));
  const auto web = *Url::parse("https://example.com/a/../b");
  EXPECT_EQ(Filing::canonical(fs, web), web);
}

} // namespace
} // namespace tallowmere::testing
