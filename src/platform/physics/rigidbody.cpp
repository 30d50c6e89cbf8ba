/*
 * Keeps one body in the physics world for an active component, built from the shapes of the
 * object's colliders. While that body exists the world holds the true velocities; the members are
 * copies that late_update refreshes and that stand in when there is no body. Activation and later
 * changes go through rebuild, which replaces the body and carries its motion over. Deactivation
 * saves the motion, removes the body and lets the colliders stand alone again.
 */
#include "platform/physics/rigidbody.h"

#include <cmath>
#include <vector>

#include "platform/core/number_text.h"
#include "platform/physics/collider.h"

namespace flick {

namespace {
bool finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string text_of(Vec3 v) {
  auto one = [](float f) {
    char buf[32];
    auto r = shortest_to_chars(buf, buf + sizeof buf, f);
    return std::string(buf, r.ptr);
  };
  return "(" + one(v.x) + ", " + one(v.y) + ", " + one(v.z) + ")";
}
}  // namespace

BodyMotion Rigidbody::motion() const {
  BodyMotion m;
  m.mass = mass;
  m.drag = drag;
  m.angular_drag = angular_drag;
  m.use_gravity = use_gravity;
  m.continuous = continuous;
  return m;
}

void Rigidbody::became_active() {
  active_ = true;
  // Once per run when the run has no rigid-body world: the body stays where it is placed.
  world_ = engine().require<PhysicsWorld>("\"" + game_object().path() + "\" (Rigidbody)", "physics world");
  // Written as a negated comparison so that NaN is caught along with zero and negative masses; the
  // second test catches infinity.
  if (!(mass > 0) || !std::isfinite(mass)) {
    report_error("mass must be above 0; using 1");
    mass = 1;
  }
  rebuild();
}

void Rigidbody::became_inactive() {
  // The motion must be read before drop_body, which clears the handle; the next activation starts
  // from these saved values.
  if (body_ != kNoBody && world_) {
    velocity_ = world_->velocity(body_);
    angular_velocity_ = world_->angular_velocity(body_);
  }
  drop_body();
  // Cleared before the loop below, so that owns_colliders() is already false while the colliders
  // refresh.
  active_ = false;
  // The object's colliders stand on their own while the object stays in the world.
  for (Collider* c : game_object().get_components<Collider>())
    if (c->in_world()) c->refresh();
}

void Rigidbody::rebuild() {
  if (!active_ || !world_) return;
  // The saved values serve when there is no body yet, as on activation. A live body's own values
  // win, since physics steps change them after the last copy was taken.
  Vec3 v = velocity_, w = angular_velocity_;
  if (body_ != kNoBody) {
    v = world_->velocity(body_);
    w = world_->angular_velocity(body_);
  }
  std::vector<ColliderShape> shapes;
  for (Collider* c : game_object().get_components<Collider>())
    if (c->in_world() && c->enabled() && !c->is_trigger) {
      // The collider gives up its own body first; otherwise the same shape would be in the world
      // twice.
      c->join_moving_body();
      shapes.push_back(c->shape());
    }
  // Safe to remove only now that v and w hold the old body's motion.
  drop_body();
  BodyMotion m = motion();
  body_ = world_->add_body(game_object(), shapes, &m);
  world_->set_velocity(body_, v);
  world_->set_angular_velocity(body_, w);
}

void Rigidbody::drop_body() {
  if (body_ != kNoBody && world_) world_->remove_body(body_);
  body_ = kNoBody;
}

Vec3 Rigidbody::velocity() const { return body_ != kNoBody ? world_->velocity(body_) : velocity_; }

void Rigidbody::set_velocity(Vec3 v) {
  if (!finite(v)) return report_error("refused a velocity that is not finite: " + text_of(v));
  // Stored even without a body, so that the getter returns it and the next rebuild applies it.
  velocity_ = v;
  if (body_ != kNoBody) world_->set_velocity(body_, v);
}

Vec3 Rigidbody::angular_velocity() const {
  return body_ != kNoBody ? world_->angular_velocity(body_) : angular_velocity_;
}

void Rigidbody::set_angular_velocity(Vec3 v) {
  if (!finite(v)) return report_error("refused an angular velocity that is not finite: " + text_of(v));
  angular_velocity_ = v;
  if (body_ != kNoBody) world_->set_angular_velocity(body_, v);
}

void Rigidbody::add_force(Vec3 force) {
  if (!finite(force)) return report_error("refused a force that is not finite: " + text_of(force));
  if (body_ != kNoBody)
    world_->add_force(body_, force);
  else
    pending_force_ += force;
}

void Rigidbody::set_use_gravity(bool on) {
  use_gravity = on;
  // Passes the whole motion, so the current mass and drag go along with the flag. Without a body
  // the flag waits for the next rebuild.
  if (body_ != kNoBody) world_->set_motion(body_, motion());
}

void Rigidbody::late_update() {
  // Kept for the snapshot.
  if (body_ != kNoBody) {
    velocity_ = world_->velocity(body_);
    angular_velocity_ = world_->angular_velocity(body_);
  }
}

void Rigidbody::describe(Describe<Rigidbody>& d) {
  d.field("mass", &Rigidbody::mass)
      .field("drag", &Rigidbody::drag)
      .field("angular_drag", &Rigidbody::angular_drag)
      .field("use_gravity", &Rigidbody::use_gravity)
      .field("continuous", &Rigidbody::continuous)
      .internal("velocity", &Rigidbody::velocity_)
      .internal("angular_velocity", &Rigidbody::angular_velocity_)
      .internal("pending_force", &Rigidbody::pending_force_);
}

FLICK_COMPONENT(Rigidbody)

}  // namespace flick
