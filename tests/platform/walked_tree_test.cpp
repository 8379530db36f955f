#include "platform/walked_tree.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tallowmere {
namespace {

FileStatus statusOf(std::uint64_t node, std::uint32_t kind = FileStatus::regular) {
  FileStatus status;
  status.mode = kind | 0644;
  status.node = node;
  status.size = static_cast<std::int64_t>(node) * 10;
  return status;
}

// A small tree: keys in byte order trip over a '/' that sorts below other bytes.
std::vector<TreeEntry> sample() {
  return {{"/a", statusOf(1, FileStatus::directory)},
          {"/a/x", statusOf(2)},
          {"/a b", statusOf(3)},
          {"/a/y", statusOf(4, FileStatus::directory)},
          {"/a/y/z", statusOf(5)},
          {"/.h", statusOf(6)},
          {"/Caf\xc3\xa9", statusOf(7)},
          {"/a/ab", statusOf(8)}};
}

std::vector<std::pair<std::string, std::uint64_t>> listed(const WalkedTree& tree) {
  std::vector<std::pair<std::string, std::uint64_t>> out;
  tree.each([&out](const WalkedTree::Entry& e) { out.emplace_back(e.key(), e.status.node); });
  return out;
}

bool sameNode(const FileStatus& a, const FileStatus& b) {
  return a.node == b.node && a.size == b.size && a.mode == b.mode;
}

// The walk's way: folders written by whichever thread read them, in any order.
WalkedTree writtenInParts() {
  std::vector<WalkedTree::Part> parts(3);
  parts[2].beginFolder("/a/y");
  parts[2].add("z", statusOf(5));
  parts[2].endFolder();
  parts[0].beginFolder("/a");
  parts[0].add("y", statusOf(4, FileStatus::directory));
  parts[0].add("x", statusOf(2));
  parts[0].add("ab", statusOf(8));
  parts[0].endFolder();
  parts[1].beginFolder("/empty");
  parts[1].endFolder();
  parts[1].beginFolder("");
  parts[1].add("a b", statusOf(3));
  parts[1].add("Caf\xc3\xa9", statusOf(7));
  parts[1].add("a", statusOf(1, FileStatus::directory));
  parts[1].add(".h", statusOf(6));
  parts[1].endFolder();
  return WalkedTree(std::move(parts));
}

TEST(WalkedTree, HoldsOneOrderWhoeverWroteItAndInWhateverOrder) {
  const auto entries = sample();
  const auto fromList = WalkedTree::of(entries);
  auto reversed = entries;
  std::reverse(reversed.begin(), reversed.end());
  const auto fromParts = writtenInParts();
  EXPECT_EQ(fromList.size(), entries.size());
  EXPECT_EQ(listed(fromList), listed(WalkedTree::of(reversed)));
  EXPECT_EQ(listed(fromList), listed(fromParts));
  EXPECT_TRUE(fromList.matches(fromParts, sameNode));
  EXPECT_TRUE(fromParts.matches(fromList, sameNode));
  // Folder by folder, each folder's names in byte order.
  const std::vector<std::pair<std::string, std::uint64_t>> expected{
      {"/.h", 6},   {"/Caf\xc3\xa9", 7}, {"/a", 1},   {"/a b", 3},
      {"/a/ab", 8}, {"/a/x", 2},         {"/a/y", 4}, {"/a/y/z", 5}};
  EXPECT_EQ(listed(fromParts), expected);
  EXPECT_TRUE(WalkedTree().empty());
  EXPECT_TRUE(WalkedTree().matches(WalkedTree::of({}), sameNode));
}

TEST(WalkedTree, FindsEachKeyAndNoOther) {
  const auto tree = writtenInParts();
  for (const auto& entry : sample()) {
    SCOPED_TRACE(entry.key);
    const auto found = tree.find(entry.key);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->node, entry.status.node);
  }
  for (const char* absent : {"", "/", "a", "/a/", "/a/z", "/b", "/a b/x", "/a/y/z/w", "/empty"})
    EXPECT_FALSE(tree.contains(absent)) << absent;
}

TEST(WalkedTree, TellsEveryChangeOfKeysOrStatuses) {
  const auto base = WalkedTree::of(sample());
  const auto changedBy = [&](const std::function<void(std::vector<TreeEntry>&)>& change) {
    auto entries = sample();
    change(entries);
    return !base.matches(WalkedTree::of(entries), sameNode) &&
           !WalkedTree::of(entries).matches(base, sameNode);
  };
  const auto at = [](std::vector<TreeEntry>& list, const std::string& key) -> TreeEntry& {
    return *std::find_if(list.begin(), list.end(), [&](const auto& e) { return e.key == key; });
  };
  const std::vector<std::pair<const char*, std::function<void(std::vector<TreeEntry>&)>>> cases{
      {"a status", [&](auto& s) { at(s, "/a/y/z").status.size += 1; }},
      {"a folder's status", [&](auto& s) { at(s, "/a").status.node = 99; }},
      {"an entry gone", [&](auto& s) { s.erase(s.begin() + (&at(s, "/a/x") - s.data())); }},
      {"the last entry gone", [&](auto& s) { s.erase(s.begin() + (&at(s, "/a/y/z") - s.data())); }},
      {"an entry added",
       [](auto& s) {
         s.push_back({"/a/y/zz", statusOf(5)});
       }},
      {"one added as another went", [&](auto& s) { at(s, "/a/x").key = "/a/xx"; }},
      {"an entry moved", [&](auto& s) { at(s, "/a/x").key = "/a/y/x"; }},
      {"moved to where a folder's name runs on", [&](auto& s) { at(s, "/a/x").key = "/a b/x"; }},
      {"statuses swapped", [&](auto& s) { std::swap(at(s, "/a/x").status, at(s, "/a b").status); }},
  };
  for (const auto& [what, change] : cases)
    EXPECT_TRUE(changedBy(change)) << what;
  EXPECT_FALSE(changedBy([](auto&) {})) << "nothing changed";
}

TEST(WalkedTree, KeepsEveryFieldOfAStatus) {
  FileStatus status;
  status.mode = FileStatus::symlink | 04777;
  status.device = 0xfedcba9876543210ull;
  status.node = 0x8000000000000001ull;
  status.size = (std::int64_t{1} << 62) + 3;
  status.birth = {-86'400, 999'999'999};
  status.modified = {std::int64_t{1} << 40, 1};
  status.changed = {1'700'000'000, 500'000'000};
  status.mountRoot = true;
  FileStatus plain;
  plain.mode = FileStatus::directory | 0700;
  const auto tree = WalkedTree::of({{"/link", status}, {"/plain", plain}});
  const auto same = [](const FileStatus& a, const FileStatus& b) {
    return a.mode == b.mode && a.device == b.device && a.node == b.node && a.size == b.size &&
           a.birth == b.birth && a.modified == b.modified && a.changed == b.changed &&
           a.mountRoot == b.mountRoot;
  };
  ASSERT_TRUE(tree.contains("/link") && tree.contains("/plain"));
  EXPECT_TRUE(same(*tree.find("/link"), status));
  EXPECT_TRUE(same(*tree.find("/plain"), plain));
  EXPECT_FALSE(tree.find("/plain")->mountRoot);
}

TEST(WalkedTree, KeepsAKeyGivenTwiceOnce) {
  auto entries = sample();
  entries.push_back({"/a/x", statusOf(42)});
  const auto tree = WalkedTree::of(entries);
  EXPECT_EQ(tree.size(), sample().size());
  ASSERT_TRUE(tree.contains("/a/x"));
  EXPECT_EQ(tree.find("/a/x")->node, 42u) << "the later one, as a map of them keeps it";

  std::vector<WalkedTree::Part> parts(1);
  parts[0].beginFolder("");
  parts[0].add("n", statusOf(1));
  parts[0].add("m", statusOf(2));
  parts[0].add("n", statusOf(1));
  parts[0].endFolder();
  EXPECT_EQ(WalkedTree(std::move(parts)).size(), 2u);
}

} // namespace
} // namespace tallowmere
