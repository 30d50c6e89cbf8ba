// clip_pose.h — turns its scene object about one axis while an animation player plays a named
// clip, so a clip has a visible pose: the kick of a leg, the sway of an arm. `keys` are
// [seconds into the clip, degrees] pairs, eased between; while the clip is not playing the object
// is back at its own authored rotation. Several poses on one object each answer their own clip.
// Runs after every frame's updates, headless or not, so snapshots show the pose too.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/runtime.h"
#include "platform/scene/animation_player.h"

namespace flick {

class ClipPose : public Component {
 public:
  Ref<AnimationPlayer> player;  // authored: the object whose player runs the clip
  std::string clip;             // authored
  Vec3 axis{1, 0, 0};           // authored: in the object's parent's axes
  std::vector<Vec2> keys;       // authored: [seconds, degrees], in time order

  // The angle at `seconds` into the clip.
  float angle_at(float seconds) const;

  static void describe(Describe<ClipPose>& d);

 protected:
  void wake() override { rest_ = game_object().local_rotation(); }
  void late_update() override;

 private:
  Quat rest_;
};

}  // namespace flick
