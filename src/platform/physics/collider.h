// collider.h — the shape of a scene object for the physics world: the base of SphereCollider and
// BoxCollider.
//
// A collider on an object that carries a Rigidbody becomes part of that moving body. Any other
// collider — and every trigger, which only reports what enters it — is a body of its own that
// stays where its object is. The object's scale (with its parents') applies when the body is made.
#pragma once

#include "platform/runtime/physics_world.h"
#include "platform/runtime/runtime.h"

namespace flick {

class Rigidbody;

class Collider : public Component {
 public:
  Vec3 center;                 // authored: offset from the object's origin, in its own axes
  bool is_trigger = false;     // authored: reports entries (on_trigger) and pushes nothing
  float friction = 0.5f;       // authored
  float rolling_friction = 0;  // authored: resists rolling (grass that stops a rolling ball)
  float bounciness = 0;        // authored: 0 no bounce, 1 keeps all its speed

  // The shape as the world needs it, with the object's scale applied.
  virtual ColliderShape shape() const = 0;
  // Takes part in the physics world: became active and not switched off since.
  bool in_world() const { return in_world_; }
  // Makes, moves or drops this collider's own body after a change around it.
  void refresh();
  // Drops the collider's own body: a Rigidbody of the object has taken its shape over.
  void join_moving_body() { drop_own_body(); }

 protected:
  void became_active() override;
  void became_inactive() override;
  // The scale of the object with its parents', for the shape.
  Vec3 world_scale() const;
  ColliderShape base_shape() const;

  template <class D>
  static void describe_common(Describe<D>& d) {
    d.field("center", &Collider::center)
        .field("is_trigger", &Collider::is_trigger)
        .field("friction", &Collider::friction)
        .field("rolling_friction", &Collider::rolling_friction)
        .field("bounciness", &Collider::bounciness);
  }

 private:
  Rigidbody* owner() const;
  void drop_own_body();
  bool in_world_ = false;
  BodyId own_body_ = kNoBody;
  PhysicsWorld* world_ = nullptr;
};

}  // namespace flick
