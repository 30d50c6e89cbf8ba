// SmoothFollow.h — the match camera: after every frame's updates it sits `distance` behind its
// target along an eased heading, eases its height towards `height` above the target, and looks
// at the target. The horizontal position follows at once; only heading and height are eased, by
// fractions of rotationDamping × dt and heightDamping × dt (clamped to 1), so a paused game
// (dt 0) holds them.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class SmoothFollow : public Component {
 public:
  Ref<GameObject> target;        // authored, then "targetchanage"
  float distance = 10.0f;        // authored: world units behind the target
  float height = 5.0f;           // authored: world units above the target
  float rotationDamping = 3.0f;  // authored: per second
  float heightDamping = 2.0f;    // authored: per second

  void targetchanage(GameObject* ob_ins) { target = ob_ins; }

  static void describe(Describe<SmoothFollow>& d);

 protected:
  void late_update() override;
};

}  // namespace flick
