#include "backends/bullet/bullet_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "platform/runtime/engine.h"
#include "platform/runtime/game_object.h"

namespace flick {

namespace {

// Conversions between the engine's types and Bullet's; both sides are filled in x, y, z, w order.
btVector3 bt(Vec3 v) { return {v.x, v.y, v.z}; }
btQuaternion bt(Quat q) { return {q.x, q.y, q.z, q.w}; }
Vec3 vec(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
Quat quat(const btQuaternion& q) { return {q.x(), q.y(), q.z(), q.w()}; }

// Drag per second as Bullet's damping, which keeps (1 - damping)^t of the speed after t seconds.
btScalar damping_of(float drag) {
  // Written as a negation so that NaN also gives no damping. A drag of 1 gives 1 - e^-1, about
  // 0.632, which leaves some 37% of the speed after one second.
  if (!(drag > 0)) return 0;
  return std::clamp<btScalar>(1 - std::exp(-drag), 0, 1);
}

// Bullet keeps pools of contact manifolds and pair algorithms, 4096 of each by default (4.4 MiB,
// every page written when the world is made). This game's world holds a ball, a goal and a
// pitch: a few pairs at a time. A pool that runs out hands out heap memory, so a bigger scene
// only allocates more; nothing it computes changes.
constexpr int kPoolSize = 64;

btDefaultCollisionConstructionInfo pool_sizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = kPoolSize;
  info.m_defaultMaxCollisionAlgorithmPoolSize = kPoolSize;
  return info;
}

class BulletWorld final : public PhysicsWorld {
 public:
  BulletWorld() : config_(pool_sizes()), dispatcher_(&config_), world_(&dispatcher_, &broadphase_, &solver_, &config_) {
    world_.setGravity(btVector3(0, -9.81f, 0));
    // Only moving bodies need their bounds refreshed every step; moved static ones are refreshed
    // when they are moved.
    world_.setForceUpdateAllAabbs(false);
  }

  // bodies_ is declared after world_ and so is destroyed first; the bodies must leave the world
  // before that, or it would hold pointers to freed ones.
  ~BulletWorld() override {
    for (auto& b : bodies_) world_.removeRigidBody(b->rb.get());
  }

  void step(double seconds) override {
    follow_objects();
    // Zero substeps makes Bullet simulate exactly the given time in one step, with no fixed-step
    // remainder carried over and no interpolated poses.
    world_.stepSimulation(static_cast<btScalar>(seconds), 0);
    write_back();
    find_new_pairs();
  }

  void deliver_events() override {
    // The queue is emptied before any callback runs, so events queued meanwhile wait for the next
    // call and cannot disturb this loop. If several steps pass between calls, their events are
    // delivered together, oldest first.
    auto events = std::move(events_);
    events_.clear();
    for (const Event& e : events) {
      // A callback may have removed either body or destroyed either object.
      if (!find(e.a) || !find(e.b) || !e.ca.other || !e.cb.other) continue;
      // Each contact names the other side, so a's object is found in what b is told, and the
      // reverse.
      GameObject* a = e.cb.other.get();
      GameObject* b = e.ca.other.get();
      if (e.trigger) {
        a->engine().notify_trigger(*a, *b);
        // The first callback may have destroyed b, so it is checked again before its own turn.
        if (b->alive()) b->engine().notify_trigger(*b, *a);
      } else {
        a->engine().notify_contact(*a, e.ca);
        if (b->alive()) b->engine().notify_contact(*b, e.cb);
      }
    }
  }

  BodyId add_body(GameObject& object, std::span<const ColliderShape> shapes, const BodyMotion* motion) override {
    auto body = std::make_unique<Body>();
    Body& b = *body;
    b.id = next_id_++;
    b.object = &object;
    b.dynamic = motion != nullptr;
    for (const ColliderShape& s : shapes) b.trigger |= s.is_trigger;
    b.shape = make_shape(b, shapes);
    b.rb = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(0, nullptr, b.shape.get()));
    b.rb->setUserPointer(&b);
    b.last_position = object.position();
    b.last_rotation = object.rotation();
    b.placement = object.placement_stamp();
    b.rb->setWorldTransform(btTransform(bt(b.last_rotation), bt(b.last_position)));
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    if (!shapes.empty()) {
      b.rb->setFriction(shapes.front().friction);
      b.rb->setRollingFriction(shapes.front().rolling_friction);
      b.rb->setRestitution(shapes.front().bounciness);
    }
    int flags = b.rb->getCollisionFlags();
    if (b.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    b.rb->setCollisionFlags(flags);
    if (b.dynamic) {
      // Mass must be set before the body joins, so that it is filed as a moving body.
      apply_motion(b, *motion);
      b.rb->setActivationState(DISABLE_DEACTIVATION);
      if (shapes.empty()) {
        world_.addRigidBody(b.rb.get(), btBroadphaseProxy::DefaultFilter, 0);  // touches nothing
      } else {
        world_.addRigidBody(b.rb.get());
      }
      apply_motion(b, *motion);  // joining the world resets the gravity
    } else {
      world_.addRigidBody(b.rb.get());
    }
    bodies_.push_back(std::move(body));
    return b.id;
  }

  // An unknown id is ignored. Ids are not reused, so queued events that still name this one find
  // no body and are dropped.
  void remove_body(BodyId id) override {
    auto it = std::lower_bound(bodies_.begin(), bodies_.end(), id, [](const auto& b, BodyId v) { return b->id < v; });
    if (it == bodies_.end() || (*it)->id != id) return;
    world_.removeRigidBody((*it)->rb.get());
    bodies_.erase(it);
  }

  // Only moving bodies take motion, velocities or forces; for a static body or an unknown id the
  // setters do nothing, and the velocity getters give zero for an unknown id.
  void set_motion(BodyId id, const BodyMotion& motion) override {
    if (Body* b = find(id); b && b->dynamic) apply_motion(*b, motion);
  }

  Vec3 velocity(BodyId id) const override {
    const Body* b = find(id);
    return b ? vec(b->rb->getLinearVelocity()) : Vec3{};
  }
  void set_velocity(BodyId id, Vec3 v) override {
    if (Body* b = find(id); b && b->dynamic) b->rb->setLinearVelocity(bt(v));
  }
  Vec3 angular_velocity(BodyId id) const override {
    const Body* b = find(id);
    return b ? vec(b->rb->getAngularVelocity()) : Vec3{};
  }
  void set_angular_velocity(BodyId id, Vec3 v) override {
    if (Body* b = find(id); b && b->dynamic) b->rb->setAngularVelocity(bt(v));
  }
  void add_force(BodyId id, Vec3 force) override {
    // Acts during the next step only, since Bullet clears applied forces when a step ends; a
    // lasting push must be added before each step.
    if (Body* b = find(id); b && b->dynamic) b->rb->applyCentralForce(bt(force));
  }

  Vec3 gravity() const override { return vec(world_.getGravity()); }
  void set_gravity(Vec3 g) override {
    world_.setGravity(bt(g));
    // Each moving body is set up again from its stored motion, so those without gravity stay
    // without it.
    for (auto& b : bodies_)
      if (b->dynamic) apply_motion(*b, b->motion);
  }
  std::size_t body_count() const override { return bodies_.size(); }

 private:
  struct Body {
    BodyId id = kNoBody;
    Ref<GameObject> object;
    bool dynamic = false;
    bool trigger = false;
    float smallest_extent = 0;  // for the swept sphere of continuous motion
    BodyMotion motion;
    std::vector<std::unique_ptr<btCollisionShape>> parts;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> rb;
    Vec3 last_position;
    Quat last_rotation;
    std::uint64_t placement = 0;  // the object's placement stamp when last_* were read
    Vec3 velocity_before;         // at the start of the step, before any contact answered
  };
  struct Event {
    bool trigger = false;
    BodyId a = kNoBody, b = kNoBody;
    Contact ca;  // what a is told (other = b)
    Contact cb;  // what b is told (other = a)
  };

  // Sizes are held to at least 0.0001, so a flat or zero-sized collider still has some thickness.
  static std::unique_ptr<btCollisionShape> make_part(const ColliderShape& s) {
    if (s.kind == ColliderShape::Kind::kSphere) return std::make_unique<btSphereShape>(std::max(s.radius, 1e-4f));
    Vec3 h = s.half_extents;
    return std::make_unique<btBoxShape>(btVector3(std::max(h.x, 1e-4f), std::max(h.y, 1e-4f), std::max(h.z, 1e-4f)));
  }

  static std::unique_ptr<btCollisionShape> make_shape(Body& b, std::span<const ColliderShape> shapes) {
    float smallest = 0;
    for (const ColliderShape& s : shapes) {
      // A sphere counts by its radius and a box by its shortest half side: a sphere of 0.5 with a
      // box of 1 x 0.2 x 1 gives 0.2.
      float e = s.kind == ColliderShape::Kind::kSphere
                    ? s.radius
                    : std::min({s.half_extents.x, s.half_extents.y, s.half_extents.z});
      smallest = smallest == 0 ? e : std::min(smallest, e);
    }
    b.smallest_extent = smallest;
    if (shapes.empty()) return std::make_unique<btEmptyShape>();
    // A single centred shape is used directly; a compound is needed only for several shapes or an
    // offset, as a Bullet shape has no centre of its own.
    if (shapes.size() == 1 && shapes.front().center == Vec3{}) return make_part(shapes.front());
    auto compound = std::make_unique<btCompoundShape>();
    for (const ColliderShape& s : shapes) {
      b.parts.push_back(make_part(s));
      btTransform t;
      t.setIdentity();
      t.setOrigin(bt(s.center));
      compound->addChildShape(t, b.parts.back().get());
    }
    return compound;
  }

  void apply_motion(Body& b, const BodyMotion& m) {
    b.motion = m;
    // A mass that is zero, negative or not finite becomes 1, because Bullet would treat a zero
    // mass as a static body.
    btScalar mass = m.mass > 0 && std::isfinite(m.mass) ? m.mass : 1;
    btVector3 inertia(0, 0, 0);
    b.shape->calculateLocalInertia(mass, inertia);
    b.rb->setMassProps(mass, inertia);
    b.rb->updateInertiaTensor();
    b.rb->setDamping(damping_of(m.drag), damping_of(m.angular_drag));
    int flags = b.rb->getFlags();
    if (m.use_gravity) {
      // The flag decides whether Bullet hands the world's gravity to this body when it joins or
      // when that gravity changes, so it is set together with the body's own gravity. Both come
      // after the mass, from which Bullet works out the pull.
      b.rb->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
      b.rb->setGravity(world_.getGravity());
    } else {
      b.rb->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
      b.rb->setGravity(btVector3(0, 0, 0));
    }
    if (m.continuous && b.smallest_extent > 0) {
      // A smallest extent of 0.5 sweeps the body once it moves more than 0.25 in a step, with a
      // sphere of radius 0.4 that fits inside it, so it does not pass through thin walls.
      b.rb->setCcdMotionThreshold(b.smallest_extent * 0.5f);
      b.rb->setCcdSweptSphereRadius(b.smallest_extent * 0.8f);
    } else {
      // A threshold of zero turns the sweep off.
      b.rb->setCcdMotionThreshold(0);
    }
    b.rb->activate(true);
  }

  // Binary search by id; null when the body was removed or never existed.
  Body* find(BodyId id) const {
    auto it = std::lower_bound(bodies_.begin(), bodies_.end(), id, [](const auto& b, BodyId v) { return b->id < v; });
    return it != bodies_.end() && (*it)->id == id ? it->get() : nullptr;
  }

  // Bodies go where their objects were put since the last step (spawns, teleports, moved goals).
  void follow_objects() {
    for (auto& bp : bodies_) {
      Body& b = *bp;
      b.velocity_before = vec(b.rb->getLinearVelocity());
      GameObject* o = b.object.get();
      if (!o) continue;
      std::uint64_t stamp = o->placement_stamp();
      if (stamp == b.placement) continue;  // nothing on its way up the tree was placed anew
      b.placement = stamp;
      Vec3 p = o->position();
      Quat q = o->rotation();
      if (p == b.last_position && q == b.last_rotation) continue;
      btTransform t(bt(q), bt(p));
      b.rb->setWorldTransform(t);
      b.rb->setInterpolationWorldTransform(t);
      if (!b.dynamic) world_.updateSingleAabb(b.rb.get());
      b.last_position = p;
      b.last_rotation = q;
    }
  }

  void write_back() {
    for (auto& bp : bodies_) {
      Body& b = *bp;
      if (!b.dynamic) continue;
      GameObject* o = b.object.get();
      if (!o) continue;
      const btTransform& t = b.rb->getWorldTransform();
      o->set_position(vec(t.getOrigin()));
      o->set_rotation(quat(t.getRotation()));
      b.last_position = o->position();
      b.last_rotation = o->rotation();
      b.placement = o->placement_stamp();
    }
  }

  // A pair begins touching in the step where it first has a contact point.
  void find_new_pairs() {
    current_.clear();
    btDispatcher* d = world_.getDispatcher();
    int n = d->getNumManifolds();
    for (int i = 0; i < n; ++i) {
      btPersistentManifold* m = d->getManifoldByIndexInternal(i);
      // Bullet keeps a manifold while two bodies' bounds overlap, even when nothing touches.
      if (m->getNumContacts() == 0) continue;
      auto* a = static_cast<Body*>(m->getBody0()->getUserPointer());
      auto* b = static_cast<Body*>(m->getBody1()->getUserPointer());
      if (!a || !b) continue;
      // The smaller id comes first, so a pair has the same key whichever way round Bullet lists
      // it.
      std::pair<BodyId, BodyId> key = a->id < b->id ? std::pair{a->id, b->id} : std::pair{b->id, a->id};
      // Fast bodies' swept contacts make a second manifold for the same pair: one begin each.
      if (std::find(current_.begin(), current_.end(), key) != current_.end()) continue;
      current_.push_back(key);
      // Pairs that touched in the last step are recorded but raise no event. A pair in contact in
      // steps 3 and 4, apart in 5 and touching again in 6 raises events in 3 and 6.
      if (std::binary_search(previous_.begin(), previous_.end(), key)) continue;
      if (a->trigger && b->trigger) continue;
      Event e;
      // One trigger is enough to make it a trigger event, which carries the other object but no
      // point, normal or speed.
      e.trigger = a->trigger || b->trigger;
      e.a = a->id;
      e.b = b->id;
      e.ca.other = b->object;
      e.cb.other = a->object;
      if (!e.trigger) {
        const btManifoldPoint& pt = m->getContactPoint(0);
        Vec3 point = vec(pt.getPositionWorldOnB());
        Vec3 normal = vec(pt.m_normalWorldOnB);  // from b towards a
        // The speeds at which they met, before the step's contact answered.
        Vec3 va = a->velocity_before, vb = b->velocity_before;
        e.ca.point = e.cb.point = point;
        e.ca.normal = normal;
        e.cb.normal = -normal;
        // Each side is told its own speed relative to the other: a falling at 5 onto a resting b
        // gets (0, -5, 0), and b gets (0, 5, 0).
        e.ca.relative_velocity = va - vb;
        e.cb.relative_velocity = vb - va;
      }
      events_.push_back(std::move(e));
    }
    // Sorted for the next step's binary search; while being filled the list is unsorted, hence the
    // linear search above. The swap also lets both buffers be used again.
    std::sort(current_.begin(), current_.end());
    std::swap(previous_, current_);
  }

  // The world holds pointers to the four members above it, so it is declared after them: built
  // last and destroyed before them.
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  std::vector<std::unique_ptr<Body>> bodies_;  // by id, ascending
  BodyId next_id_ = 1;
  std::vector<std::pair<BodyId, BodyId>> previous_, current_;
  std::vector<Event> events_;
};

}  // namespace

std::unique_ptr<PhysicsWorld> make_bullet_world() { return std::make_unique<BulletWorld>(); }

}  // namespace flick
