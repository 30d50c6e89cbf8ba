// bullet_world.h — the physics world on Bullet: one rigid body per collider body of the scene,
// stepped once per fixed step, contacts and trigger entries found by comparing the touching pairs
// of one step with those of the step before.
#pragma once

#include <memory>

#include "platform/runtime/physics_world.h"

namespace flick {

// A world with gravity (0, -9.81, 0) and no bodies.
std::unique_ptr<PhysicsWorld> make_bullet_world();

}  // namespace flick
