// How the accessibility bus's answers become what the hit resolution reads.
#include "platform/linux/atspi_roles.h"
#include "platform/linux/folder_location.h"

#include <gtest/gtest.h>

namespace tallowmere {
namespace {

TEST(FolderFromLocation, ReadsPathsLocalURLsAndHomeRefusesTheRest) {
  const struct {
    const char* text;
    std::optional<std::string> folder;
  } cases[] = {
      {"/tmp/ex/p", "/tmp/ex/p"},
      {"/tmp/ex/p/", "/tmp/ex/p"},
      {"/", "/"},
      {"file:///tmp/My%20Folder", "/tmp/My Folder"},
      {"file://localhost/srv", "/srv"},
      {"~", "/home/ann"},
      {"~/Documents", "/home/ann/Documents"},
      {"file://elsewhere.example/srv", std::nullopt},
      {"trash:///", std::nullopt},
      {"computer:///", std::nullopt},
      {"smb://server/share", std::nullopt},
      {"Documents", std::nullopt},
      {"~ann/Documents", std::nullopt},
      {"", std::nullopt},
      {"/tmp/half\ntyped", std::nullopt},
      {"file:///tmp/a%00b", std::nullopt},
      {"file:///tmp/a%2Fb", std::nullopt},
      {"file:///tmp/ex/../p", std::nullopt},
      {"file:///tmp/a?b", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto folder = folderFromLocation(c.text, "/home/ann");
    ASSERT_EQ(folder.has_value(), c.folder.has_value()) << c.text;
    if (!folder) continue;
    EXPECT_EQ(folder->path(), *c.folder) << c.text;
    EXPECT_TRUE(folder->hasDirectoryPath()) << c.text;
  }
  EXPECT_FALSE(folderFromLocation(std::string_view("/tmp/a\0b", 8), "/home/ann"));
  EXPECT_FALSE(folderFromLocation("~/Documents", std::string_view("/home/a\0b", 9)));
  // Without a home of its own the tilde names nothing.
  EXPECT_FALSE(folderFromLocation("~/Documents", ""));
}

TEST(NamesLocation, PathsAndURLsAreLocationsSearchWordsAreNot) {
  for (const char* text :
       {"/tmp", "~", "~/Documents", "file:///tmp", "trash:///", "smb://host/a", "computer:///"}) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(namesLocation(text)) << text;
  }
  for (const char* text : {"", "invoices", "how to ://", "a b://c", "://x"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(namesLocation(text)) << text;
  }
}

TEST(ShownFolder, IsTheOnlyTabOrTheOneInFrontByItsTitle) {
  const std::string p3 = "file:///tmp/ex/p3";
  const std::string clients = "file:///tmp/ex/p3/Clients";
  const auto path = [](const std::optional<Url>& url) { return url ? url->path() : "<none>"; };
  EXPECT_EQ(path(shownFolder({p3}, "whatever the title says")), "/tmp/ex/p3");
  EXPECT_EQ(path(shownFolder({p3, clients}, "Clients")), "/tmp/ex/p3/Clients");
  EXPECT_EQ(path(shownFolder({p3, clients}, "p3")), "/tmp/ex/p3");
  // Two tabs of folders with one name, or a title that names none of them, tell nothing.
  EXPECT_EQ(path(shownFolder({"file:///a/Invoices", "file:///b/Invoices"}, "Invoices")), "<none>");
  EXPECT_EQ(path(shownFolder({p3, clients}, "Home")), "<none>");
  EXPECT_EQ(path(shownFolder({p3, clients}, "")), "<none>");
  EXPECT_EQ(path(shownFolder({}, "p3")), "<none>");
  EXPECT_EQ(path(shownFolder({"trash:///"}, "Trash")), "<none>");
}

TEST(ItemLocation, JoinsOneNameAndRefusesWhatCannotBeOne) {
  const Url folder = Url::file("/tmp/practice", true);
  EXPECT_EQ(itemLocation(folder, "Juniper Studio")->path(), "/tmp/practice/Juniper Studio");
  EXPECT_EQ(itemLocation(Url::file("/", true), "tmp")->path(), "/tmp");
  for (const std::string_view name :
       {std::string_view(""), std::string_view("."), std::string_view(".."),
        std::string_view("../etc"), std::string_view("a/b"), std::string_view("a\0b", 3)}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(itemLocation(folder, name)) << name;
  }
}

TEST(AxRole, MapsTheRolesOfFileViewsAndNamesTheRestUnknown) {
  const std::pair<const char*, Role> cases[] = {
      {"icon", Role::icon},          {"table cell", Role::cell},
      {"table row", Role::row},      {"tree item", Role::row},
      {"list item", Role::row},      {"label", Role::staticText},
      {"push button", Role::button}, {"text", Role::textField},
      {"layered pane", Role::group}, {"frame", Role::window},
      {"tree table", Role::outline}, {"page tab list", Role::tabGroup},
      {"", Role::unknown},           {"Icon", Role::unknown},
      {"rocket", Role::unknown},
  };
  for (const auto& [atspi, role] : cases) {
    SCOPED_TRACE(atspi);
    EXPECT_EQ(axRole(atspi), role) << atspi;
  }
}

// GTK 4 names a panel "group" in GetRoleName; the numbers say what each toolkit means.
TEST(AtspiRoleName, NamesRolesByTheirProtocolNumbers) {
  EXPECT_EQ(atspiRoleName(39), "panel");
  EXPECT_EQ(atspiRoleName(56), "table cell");
  EXPECT_EQ(atspiRoleName(26), "icon");
  EXPECT_EQ(atspiRoleName(90), "table row");
  EXPECT_EQ(atspiRoleName(61), "text");
  EXPECT_EQ(atspiRoleName(0), "");
  EXPECT_EQ(atspiRoleName(100000), "");
}

} // namespace
} // namespace tallowmere
