// box_collider.h — a box-shaped collider, aligned with its object's axes.
#pragma once

#include "platform/physics/collider.h"

namespace flick {

class BoxCollider : public Collider {
 public:
  Vec3 size{1, 1, 1};  // authored: edge lengths before scale

  ColliderShape shape() const override;
  static void describe(Describe<BoxCollider>& d);
};

}  // namespace flick
