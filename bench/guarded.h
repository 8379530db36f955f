#pragma once

#include <benchmark/benchmark.h>

#include <exception>

namespace tallowmere::bench {

// Runs a benchmark's body; an exception becomes that benchmark's error, so that the others
// still run and the summary names what failed.
template <void (*body)(benchmark::State&)> void guarded(benchmark::State& state) {
  try {
    body(state);
  } catch (const std::exception& error) {
    state.SkipWithError(error.what());
  }
}

} // namespace tallowmere::bench
