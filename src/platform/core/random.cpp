/*
 * Turns the output of one 64-bit Mersenne Twister into floats, integers and rotations. All draws
 * advance the same engine, so adding, removing or reordering a call changes what later calls
 * return for a given seed.
 */
#include "platform/core/random.h"

#include <cmath>

namespace flick {

std::uint64_t Random::next() { return engine_(); }

float Random::value() {
  // 24 random bits give every float step in [0, 1] the same chance; 1 included.
  return static_cast<float>(next() >> 40) / static_cast<float>((1u << 24) - 1);
}

float Random::range(float lo, float hi) { return lo + (hi - lo) * value(); }

int Random::range(int lo, int hi) {
  // An empty range returns without drawing, so the sequence does not advance.
  if (hi <= lo) return lo;
  auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo);
  return lo + static_cast<int>(next() % span);
}

Quat Random::rotation() {
  // Shoemake's method: uniform over all rotations.
  double u1 = (next() >> 11) * (1.0 / 9007199254740992.0);
  double u2 = (next() >> 11) * (1.0 / 9007199254740992.0);
  double u3 = (next() >> 11) * (1.0 / 9007199254740992.0);
  constexpr double kTwoPi = 6.283185307179586;
  // The squares of a and b add up to 1, so the quaternion has unit length without normalizing.
  double a = std::sqrt(1 - u1), b = std::sqrt(u1);
  return Quat{static_cast<float>(a * std::sin(kTwoPi * u2)), static_cast<float>(a * std::cos(kTwoPi * u2)),
              static_cast<float>(b * std::sin(kTwoPi * u3)), static_cast<float>(b * std::cos(kTwoPi * u3))};
}

}  // namespace flick
