#include "bench/heap_peak.h"

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <stdexcept>

namespace tallowmere::bench {
namespace {

std::atomic<bool> counting{false};
std::atomic<std::int64_t> live{0};
std::atomic<std::int64_t> peak{0};

// The allocator's own block size, known alike when a block is made and when it is freed.
std::int64_t blockSize(void* block) {
  return static_cast<std::int64_t>(::malloc_usable_size(block));
}

void noteAllocated(void* block) {
  if (!counting.load(std::memory_order_relaxed)) return;
  const auto now = live.fetch_add(blockSize(block), std::memory_order_relaxed) + blockSize(block);
  auto high = peak.load(std::memory_order_relaxed);
  while (now > high && !peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
  }
}

void noteFreed(void* block) {
  if (block == nullptr || !counting.load(std::memory_order_relaxed)) return;
  live.fetch_sub(blockSize(block), std::memory_order_relaxed);
}

void* allocate(std::size_t size) {
  void* block = std::malloc(size == 0 ? 1 : size);
  if (block == nullptr) throw std::bad_alloc();
  noteAllocated(block);
  return block;
}

void* allocateAligned(std::size_t size, std::align_val_t alignment) {
  void* block = nullptr;
  const auto align = std::max(static_cast<std::size_t>(alignment), sizeof(void*));
  if (::posix_memalign(&block, align, size == 0 ? 1 : size) != 0) throw std::bad_alloc();
  noteAllocated(block);
  return block;
}

void release(void* block) noexcept {
  noteFreed(block);
  std::free(block);
}

} // namespace

HeapPeak::HeapPeak() {
  if (counting.load()) throw std::logic_error("HeapPeak: one at a time");
  live.store(0, std::memory_order_relaxed);
  peak.store(0, std::memory_order_relaxed);
  counting.store(true);
}

HeapPeak::~HeapPeak() {
  counting.store(false);
}

std::size_t HeapPeak::bytes() const {
  return static_cast<std::size_t>(peak.load(std::memory_order_relaxed));
}

} // namespace tallowmere::bench

// Every allocation of the binary goes through these, so that HeapPeak sees the engine's.
void* operator new(std::size_t size) {
  return tallowmere::bench::allocate(size);
}
void* operator new[](std::size_t size) {
  return tallowmere::bench::allocate(size);
}
void* operator new(std::size_t size, std::align_val_t alignment) {
  return tallowmere::bench::allocateAligned(size, alignment);
}
void* operator new[](std::size_t size, std::align_val_t alignment) {
  return tallowmere::bench::allocateAligned(size, alignment);
}
void operator delete(void* block) noexcept {
  tallowmere::bench::release(block);
}
void operator delete[](void* block) noexcept {
  tallowmere::bench::release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  tallowmere::bench::release(block);
}
void operator delete[](void* block, std::size_t) noexcept {
  tallowmere::bench::release(block);
}
void operator delete(void* block, std::align_val_t) noexcept {
  tallowmere::bench::release(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
  tallowmere::bench::release(block);
}
void operator delete(void* block, std::size_t, std::align_val_t) noexcept {
  tallowmere::bench::release(block);
}
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept {
  tallowmere::bench::release(block);
}
