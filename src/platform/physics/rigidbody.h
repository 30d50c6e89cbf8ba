// rigidbody.h — makes its scene object a moving body: gravity, forces, velocity and contacts.
//
// The body is made of the object's own non-trigger colliders and lives while the component is
// active. Velocity and forces go to the engine's physics world; with no world attached (some
// tests) the values are kept here and nothing moves.
#pragma once

#include "platform/runtime/physics_world.h"
#include "platform/runtime/runtime.h"

namespace flick {

class Rigidbody : public Component {
 public:
  float mass = 1;              // authored
  float drag = 0;              // authored: per second, speed falls as exp(-drag × t)
  float angular_drag = 0.05f;  // authored: the same for spin
  bool use_gravity = true;     // authored: the starting state
  bool continuous = false;     // authored: sweep fast motion so thin colliders are not passed

  Vec3 velocity() const;
  void set_velocity(Vec3 v);
  Vec3 angular_velocity() const;  // radians per second
  void set_angular_velocity(Vec3 v);
  // A force in world axes, integrated over the next physics step and then cleared: the change of
  // velocity is force × step ÷ mass. A force that is not finite is refused with an error line.
  void add_force(Vec3 force);
  void set_use_gravity(bool on);
  // The body in the world (kNoBody while inactive or without a world).
  BodyId body() const { return body_; }
  // Remakes the body from the object's colliders, keeping its motion; colliders call it.
  void rebuild();
  // Active and not being switched off: colliders of the object belong to this body.
  bool owns_colliders() const { return active_ && !leaving_; }

  static void describe(Describe<Rigidbody>& d);

 protected:
  void became_active() override;
  void became_inactive() override;
  void late_update() override;

 private:
  BodyMotion motion() const;
  void drop_body();
  PhysicsWorld* world_ = nullptr;
  BodyId body_ = kNoBody;
  bool active_ = false;
  bool leaving_ = false;
  Vec3 velocity_;  // shown in the snapshot; the world's value while a body exists
  Vec3 angular_velocity_;
  Vec3 pending_force_;  // without a world: the force the next step would apply
};

}  // namespace flick
