// fade_step.h — the step both faders take each frame: the alpha moves by the frame time over the
// fade's length, and the fade is over when it reaches its end. A length that is 0, negative or
// not finite would divide by zero (or never end at time scale 0): such a fade is over at once.
#pragma once

#include <cmath>

namespace flick::fade {

// Moves `alpha` one frame towards 1 (rising) or 0; returns true when the fade is over.
inline bool step(float& alpha, bool rising, double delta_time, float length) {
  if (!(std::isfinite(length) && length > 0)) {
    alpha = rising ? 1.0f : 0.0f;
    return true;
  }
  float change = static_cast<float>(delta_time) / length;
  alpha += rising ? change : -change;
  return rising ? alpha >= 1 : alpha <= 0;
}

// A hold that cannot be waited out (not finite, negative) is no hold.
inline double hold_seconds(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0; }

}  // namespace flick::fade
