// sphere_collider.h — a ball-shaped collider.
#pragma once

#include "platform/physics/collider.h"

namespace flick {

class SphereCollider : public Collider {
 public:
  float radius = 0.5f;  // authored, before scale (the largest scale axis applies)

  ColliderShape shape() const override;
  static void describe(Describe<SphereCollider>& d);
};

}  // namespace flick
