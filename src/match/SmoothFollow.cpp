/*
 * Builds the camera's whole pose from the target's position and two eased values. Those are read
 * back from the object's own transform, so no other easing state is kept. Without a target the
 * camera stays where it is.
 */
#include "match/SmoothFollow.h"

#include <cmath>

namespace flick {

void SmoothFollow::late_update() {
  GameObject* t = target.get();
  if (!t) return;
  GameObject& self = game_object();
  float dt = static_cast<float>(engine().delta_time());
  Vec3 target_pos = t->position();
  float wanted_heading = t->rotation().yaw();
  float wanted_height = target_pos.y + height;
  // At rotationDamping 3 and dt 0.02 this closes 6% of the gap.
  float heading = lerp_angle(self.rotation().yaw(), wanted_heading, rotationDamping * dt);
  float current_height = lerp(self.position().y, wanted_height, heightDamping * dt);
  // Back along the heading, measured from +z towards +x.
  float radians = heading * 3.14159265358979323846f / 180.0f;
  Vec3 p = target_pos;
  // Heading 0 (sin 0, cos 1) puts the camera `distance` towards -z; heading 90 puts it towards -x.
  p.x -= distance * std::sin(radians);
  p.z -= distance * std::cos(radians);
  p.y = current_height;
  self.set_position(p);
  // Comes after the move, because the direction depends on the new position.
  self.look_at(target_pos);
}

void SmoothFollow::describe(Describe<SmoothFollow>& d) {
  d.field("target", &SmoothFollow::target)
      .field("distance", &SmoothFollow::distance)
      .field("height", &SmoothFollow::height)
      .field("rotationDamping", &SmoothFollow::rotationDamping)
      .field("heightDamping", &SmoothFollow::heightDamping)
      .message("targetchanage", &SmoothFollow::targetchanage);
}

FLICK_COMPONENT(SmoothFollow)

}  // namespace flick
