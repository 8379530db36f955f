#include "platform/qt/carried_drag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tallowmere {
namespace {

struct ListCase {
  const char* name;
  std::string list; // the bytes a source writes for text/uri-list
  std::size_t items;
  std::vector<std::string> paths; // of the files of this machine, in order
  std::size_t foreign;
};

class UriList : public testing::TestWithParam<ListCase> {};

// A list read from a Wayland offer is the same list a Qt drag hands over.
TEST_P(UriList, ReadsAsAQtDragCarriesIt) {
  const ListCase& c = GetParam();
  const Carried carried = carriedByUriList(QByteArray::fromStdString(c.list));
  EXPECT_EQ(carried.items, c.items);
  std::vector<std::string> paths;
  for (const Url& file : carried.files)
    paths.push_back(file.path());
  EXPECT_EQ(paths, c.paths);
  EXPECT_EQ(carried.foreign, c.foreign);
}

INSTANTIATE_TEST_SUITE_P(
    Lists, UriList,
    testing::Values(
        ListCase{"OneFile", "file:///home/ann/report.pdf\r\n", 1, {"/home/ann/report.pdf"}, 0},
        ListCase{"NoFinalLineEnd", "file:///home/ann/a.txt", 1, {"/home/ann/a.txt"}, 0},
        ListCase{"TwoInOrder", "file:///b\r\nfile:///a\r\n", 2, {"/b", "/a"}, 0},
        ListCase{
            "Escaped", "file:///home/ann/two%20words.txt\r\n", 1, {"/home/ann/two words.txt"}, 0},
        ListCase{"CommentsLeftOut", "# from a file manager\r\nfile:///x\r\n", 1, {"/x"}, 0},
        ListCase{"LocalHost", "file://localhost/etc/hosts\r\n", 1, {"/etc/hosts"}, 0},
        ListCase{"WebAddressIsForeign", "https://example.org/a\r\nfile:///y\r\n", 2, {"/y"}, 1},
        ListCase{"OtherMachineIsForeign", "file://elsewhere/z\r\n", 1, {}, 1},
        ListCase{"Empty", "", 0, {}, 0}),
    [](const testing::TestParamInfo<ListCase>& each) { return std::string(each.param.name); });

} // namespace
} // namespace tallowmere
