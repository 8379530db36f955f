#pragma once

#include <cstddef>
#include <string>

namespace tallowmere::testing {

// A small tmpfs of the test's own, mounted at a folder it makes and unmounted at the end;
// mounting needs the administrator, so a test checks mounted() and skips otherwise.
class SmallVolume {
public:
  SmallVolume(const std::string& at, std::size_t kilobytes);
  SmallVolume(const SmallVolume&) = delete;
  SmallVolume& operator=(const SmallVolume&) = delete;
  ~SmallVolume();

  bool mounted() const { return mounted_; }

private:
  std::string at_;
  bool mounted_ = false;
};

} // namespace tallowmere::testing
