/*
 * Scales the change by frame time, so speed 1 adds 1 over a second at any frame rate.
 */
#include "match/Slash.h"

namespace flick {

void Slash::update() {
  float dt = static_cast<float>(engine().delta_time());
  Vec3 s = game_object().local_scale();
  s.x += speed.x * dt;
  s.y += speed.y * dt;
  if (s.y < 0) s.y = 0;
  game_object().set_local_scale(s);
}

FLICK_COMPONENT(Slash)

}  // namespace flick
