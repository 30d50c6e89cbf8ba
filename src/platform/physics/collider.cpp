/*
 * Keeps a collider represented in the physics world either by its own motionless body or as a
 * shape inside a Rigidbody's body. Activation changes end in refresh(), which chooses between the
 * two.
 */
#include "platform/physics/collider.h"

#include <cmath>

#include "platform/physics/rigidbody.h"

namespace flick {

void Collider::became_active() {
  in_world_ = true;
  world_ = engine().physics();
  refresh();
}

void Collider::became_inactive() {
  in_world_ = false;
  refresh();
}

Rigidbody* Collider::owner() const {
  if (is_trigger) return nullptr;
  for (Rigidbody* rb : game_object().get_components<Rigidbody>())
    if (rb->owns_colliders()) return rb;
  return nullptr;
}

void Collider::refresh() {
  bool present = in_world_ && game_object().active() && enabled();
  // Looked up even when the collider is no longer present, so that the Rigidbody rebuilds without
  // its shape.
  Rigidbody* rb = owner();
  if (rb) {
    // Part of the moving body: it collects the colliders that are present.
    drop_own_body();
    rb->rebuild();
    return;
  }
  if (!present) {
    drop_own_body();
    return;
  }
  if (own_body_ == kNoBody && world_) {
    ColliderShape s = shape();
    own_body_ = world_->add_body(game_object(), std::span<const ColliderShape>(&s, 1), nullptr);
  }
}

void Collider::drop_own_body() {
  if (own_body_ != kNoBody && world_) world_->remove_body(own_body_);
  own_body_ = kNoBody;
}

Vec3 Collider::world_scale() const {
  Vec3 s = game_object().local_scale();
  // Scales multiply axis by axis up the parents: 2 under a parent of -3 gives -6, returned as 6 so
  // that sizes stay positive.
  for (const GameObject* p = game_object().parent(); p; p = p->parent()) s = s.scaled(p->local_scale());
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

ColliderShape Collider::base_shape() const {
  ColliderShape s;
  s.center = center.scaled(world_scale());
  s.is_trigger = is_trigger;
  s.friction = friction;
  s.rolling_friction = rolling_friction;
  s.bounciness = bounciness;
  return s;
}

}  // namespace flick
