/*
 * Turns the object a little further each update, scaled by frame time.
 */
#include "platform/scene/spin.h"

namespace flick {

void Spin::update() {
  // A zero axis has no direction to normalize, so +Y stands in.
  Vec3 a = axis.length() > 0 ? axis.normalized() : Vec3{0, 1, 0};
  float degrees = degrees_per_second * static_cast<float>(engine().delta_time());
  game_object().set_local_rotation(Quat::angle_axis(degrees, a) * game_object().local_rotation());
}

FLICK_COMPONENT(Spin)

}  // namespace flick
