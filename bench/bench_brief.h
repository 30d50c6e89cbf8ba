// bench_brief.h — the benchmarks' own minimum times and iteration counts, cut short when
// FLICK_BENCH_BRIEF is set in the environment: the test suite runs every benchmark once that
// way, so that a benchmark that no longer runs fails the tests, without measuring anything.
#pragma once

#include <cstdlib>

namespace flick {

inline bool bench_brief() {
  const char* brief = std::getenv("FLICK_BENCH_BRIEF");
  return brief && *brief && *brief != '0';
}
// A benchmark's minimum time in seconds.
inline double bench_min_time(double seconds) { return bench_brief() ? 0.01 : seconds; }
// A benchmark's fixed iteration count.
inline int bench_iterations(int iterations) { return bench_brief() ? 5 : iterations; }

}  // namespace flick
