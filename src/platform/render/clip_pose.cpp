/*
 * Each late update either turns the object by the keyed angle, on top of the rotation captured at
 * wake, or settles which pose puts that rotation back.
 */
#include "platform/render/clip_pose.h"

namespace flick {

float ClipPose::angle_at(float t) const {
  if (keys.empty()) return 0;
  if (t <= keys.front().x) return keys.front().y;
  for (std::size_t i = 1; i < keys.size(); ++i) {
    if (t > keys[i].x) continue;
    float span = keys[i].x - keys[i - 1].x;
    float f = span > 0 ? (t - keys[i - 1].x) / span : 1;
    // A quarter of the way, 0.25 becomes 0.0625 × 2.5 = 0.156, so keys of 0 and 90 degrees give
    // about 14.
    f = f * f * (3 - 2 * f);  // eased in and out
    return keys[i - 1].y + (keys[i].y - keys[i - 1].y) * f;
  }
  return keys.back().y;
}

void ClipPose::late_update() {
  AnimationPlayer* p = player.get();
  if (!p) return;
  if (p->is_playing(clip)) {
    Vec3 a = axis.length() > 0 ? axis.normalized() : Vec3{1, 0, 0};
    // Built from rest_ each time, so turns do not pile up from frame to frame.
    game_object().set_local_rotation(Quat::angle_axis(angle_at(p->clip_time()), a) * rest_);
    return;
  }
  // Another pose on this object answers the playing clip; otherwise the first pose rests it.
  const ClipPose* first = nullptr;
  for (const auto& c : game_object().components()) {
    if (!c->alive() || !component_is<ClipPose>(*c)) continue;
    const auto* other = static_cast<const ClipPose*>(c.get());
    if (!first) first = other;
    // Writing the rest rotation here could undo the turn set by the pose that is playing.
    if (other->player.get() == p && p->is_playing(other->clip)) return;
  }
  if (first == this) game_object().set_local_rotation(rest_);
}

void ClipPose::describe(Describe<ClipPose>& d) {
  d.field("player", &ClipPose::player)
      .field("clip", &ClipPose::clip)
      .field("axis", &ClipPose::axis)
      .field("keys", &ClipPose::keys);
}

FLICK_COMPONENT(ClipPose)

}  // namespace flick
