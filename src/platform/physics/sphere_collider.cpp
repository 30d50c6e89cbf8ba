/*
 * Describes a sphere to the physics code, starting from the settings shared by all colliders.
 */
#include "platform/physics/sphere_collider.h"

#include <algorithm>

namespace flick {

ColliderShape SphereCollider::shape() const {
  ColliderShape s = base_shape();
  Vec3 scale = world_scale();
  s.kind = ColliderShape::Kind::kSphere;
  // Radius 0.5 under scale (1, 3, 2) gives 1.5.
  s.radius = radius * std::max({scale.x, scale.y, scale.z});
  return s;
}

void SphereCollider::describe(Describe<SphereCollider>& d) {
  describe_common(d);
  d.field("radius", &SphereCollider::radius);
}

FLICK_COMPONENT(SphereCollider)

}  // namespace flick
