#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tallowmere::testing {

// One element of a fake application's accessibility tree. Paths are names of the test's own
// ("frame", "view/3"); the fake places them under its own root.
struct FakeNode {
  std::string path;
  std::uint32_t role = 0; // an AtspiRole number
  std::string name;
  std::vector<std::string> children;
  std::optional<std::array<int, 4>> extents; // x, y, width, height on the screen
  std::optional<std::string> text;
  std::vector<unsigned> states; // AtspiStateType numbers
  // Whether its hit test names the child at a point; a notebook's does not.
  bool answersAtPoint = true;
  // The table interface: its columns, the row of each child index and the cell at a row and
  // column.
  std::optional<int> columns;
  std::map<int, int> rowOfIndex;
  std::map<std::pair<int, int>, std::string> cells;
  std::vector<std::pair<std::uint32_t, std::string>> relations; // type and target
};

// An application of this very process on the accessibility bus, the bus's registry listing it,
// and the session's launcher, all served from a thread of its own on one private bus that is
// both the session's and the accessibility bus. The first node is the application's frame.
// With open windows it is the session's file manager too (org.freedesktop.FileManager1),
// listing the locations of each window's tabs by the window's object path.
class FakeAccessibleApp {
public:
  using OpenWindows = std::map<std::string, std::vector<std::string>>;
  FakeAccessibleApp(const std::string& address, std::vector<FakeNode> nodes,
                    OpenWindows openWindows = {});
  FakeAccessibleApp(const FakeAccessibleApp&) = delete;
  FakeAccessibleApp& operator=(const FakeAccessibleApp&) = delete;
  ~FakeAccessibleApp();
  // Whether it serves the bus.
  bool ok() const;
  // Answers the Collection interface's searches for matching descendants, as GTK 2 and 3 do.
  void answerCollections();
  // Each later call is answered this long after it arrives, one after the other.
  void slow(std::chrono::milliseconds delay);
  // When each call of the application, the registry or the launcher arrived.
  std::vector<std::chrono::steady_clock::time_point> calls() const;

  struct Serving;

private:
  std::unique_ptr<Serving> serving_;
};

} // namespace tallowmere::testing
