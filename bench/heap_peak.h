#pragma once

#include <cstddef>

namespace tallowmere::bench {

// The highest net growth of the heap, through operator new, while one of these lives. Blocks
// made before it and freed meanwhile count against it. One at a time.
class HeapPeak {
public:
  HeapPeak();
  HeapPeak(const HeapPeak&) = delete;
  HeapPeak& operator=(const HeapPeak&) = delete;
  ~HeapPeak();

  std::size_t bytes() const;
};

} // namespace tallowmere::bench
