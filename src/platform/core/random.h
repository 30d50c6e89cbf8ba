// random.h — the game's one source of random draws; seeded so that a run repeats exactly.
#pragma once

#include <cstdint>
#include <random>

#include "platform/core/math.h"

namespace flick {

class Random {
 public:
  explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
  void seed(std::uint64_t seed) { engine_.seed(seed); }
  // Uniform in [0, 1].
  float value();
  // Uniform in [lo, hi].
  float range(float lo, float hi);
  // Uniform integer in [lo, hi) (hi excluded); lo when hi <= lo.
  int range(int lo, int hi);
  // A uniformly random rotation.
  Quat rotation();

 private:
  std::uint64_t next();
  std::mt19937_64 engine_;
};

}  // namespace flick
