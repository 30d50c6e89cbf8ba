// physics.h — the rigid-body world the engine steps in its fixed steps.
//
// The backend steps the bodies of live scene objects and reports, after each step, the first
// contact of two colliders and a collider's entry into a trigger volume; the engine hands them to
// the objects' components (on_contact, on_trigger).
#pragma once

#include "platform/runtime/math.h"
#include "platform/runtime/ref.h"

namespace flick {

class GameObject;

struct Contact {
  Ref<GameObject> other;  // the object hit
  Vec3 point;             // a contact point in world space
  Vec3 normal;            // pointing from the other object towards this one
  Vec3 relative_velocity;
};

class PhysicsWorld {
 public:
  virtual ~PhysicsWorld() = default;
  // Advances the world by one fixed step of `seconds` and queues the step's contacts.
  virtual void step(double seconds) = 0;
  // Hands the contacts and trigger entries of the last step to the engine.
  virtual void deliver_events() = 0;
};

}  // namespace flick
