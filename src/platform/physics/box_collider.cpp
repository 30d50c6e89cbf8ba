/*
 * Turns a box's authored edge lengths into the scaled shape the physics world takes.
 */
#include "platform/physics/box_collider.h"

namespace flick {

ColliderShape BoxCollider::shape() const {
  ColliderShape s = base_shape();
  s.kind = ColliderShape::Kind::kBox;
  // An edge of 2 under scale 3 gives a half extent of 3.
  s.half_extents = size.scaled(world_scale()) * 0.5f;
  return s;
}

void BoxCollider::describe(Describe<BoxCollider>& d) {
  describe_common(d);
  d.field("size", &BoxCollider::size);
}

FLICK_COMPONENT(BoxCollider)

}  // namespace flick
