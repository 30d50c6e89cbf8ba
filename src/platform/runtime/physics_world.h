// physics_world.h — the rigid-body world the engine steps in its fixed steps.
//
// The backend steps the bodies of live scene objects and reports, after each step, the first
// contact of two colliders and a collider's entry into a trigger volume; the engine hands them to
// the objects' components (on_contact, on_trigger).
//
// Game code does not talk to the world directly: it uses the components in platform/physics/
// (Rigidbody, SphereCollider, BoxCollider), which make and update the world's bodies. A body
// belongs to one scene object. Before each step the world reads the object's placement and moves
// the body there if something else moved the object; after the step a moving body writes its
// placement back to the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace flick {

class GameObject;

struct Contact {
  Ref<GameObject> other;  // the object hit
  Vec3 point;             // a contact point in world space
  Vec3 normal;            // pointing from the other object towards this one
  Vec3 relative_velocity;
};

// One collider of a body, in the body's own frame, with the object's scale already applied.
struct ColliderShape {
  enum class Kind { kSphere, kBox };
  Kind kind = Kind::kSphere;
  Vec3 center;                          // offset from the object's origin
  float radius = 0.5f;                  // spheres
  Vec3 half_extents{0.5f, 0.5f, 0.5f};  // boxes
  bool is_trigger = false;              // reports entries, pushes nothing
  float friction = 0.5f;
  float rolling_friction = 0;  // resists rolling: grass that stops a rolling ball
  float bounciness = 0;        // 0: no bounce, 1: keeps all its speed
};

// How a moving body responds to forces.
struct BodyMotion {
  float mass = 1;
  float drag = 0;              // per second: with nothing else acting, speed falls as exp(-drag × t)
  float angular_drag = 0.05f;  // the same for spin
  bool use_gravity = true;
  bool continuous = false;  // sweeps its motion so that it cannot pass through thin colliders
};

using BodyId = std::uint64_t;
inline constexpr BodyId kNoBody = 0;

class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  // Advances the world by one fixed step of `seconds` and queues the step's contacts.
  virtual void step(double seconds) = 0;
  // Hands the contacts and trigger entries of the last step to the engine.
  virtual void deliver_events() = 0;

  // A body made of `shapes`, placed where `object` is now. With `motion` it moves under gravity,
  // forces and contacts; without, it stays where its object is (pitches, goal frames, triggers).
  // A moving body with no shapes still moves but touches nothing.
  virtual BodyId add_body(GameObject& object, std::span<const ColliderShape> shapes, const BodyMotion* motion) = 0;
  // Removes a body; its pending contacts are dropped. Unknown ids are ignored.
  virtual void remove_body(BodyId body) = 0;
  virtual void set_motion(BodyId body, const BodyMotion& motion) = 0;
  virtual Vec3 velocity(BodyId body) const = 0;
  virtual void set_velocity(BodyId body, Vec3 velocity) = 0;
  virtual Vec3 angular_velocity(BodyId body) const = 0;  // radians per second
  virtual void set_angular_velocity(BodyId body, Vec3 velocity) = 0;
  // A force in world axes for the next step only: the step integrates it (change of velocity =
  // force × step ÷ mass) and then clears it.
  virtual void add_force(BodyId body, Vec3 force) = 0;

  virtual Vec3 gravity() const = 0;
  virtual void set_gravity(Vec3 gravity) = 0;
  virtual std::size_t body_count() const = 0;
};

}  // namespace flick
