/*
 * Derives world placement from local placement by walking up the parent chain, and keeps tree
 * links, activation and message delivery consistent as objects change. World setters convert back
 * through the parent's rotation and scale, and every placement change takes a fresh stamp. Changes
 * to the tree or the active flag go to the engine only while the object is in the world and not
 * being destroyed. Messages run over lists gathered beforehand, so handlers may alter the tree or
 * the components.
 */
#include "platform/runtime/game_object.h"

#include <algorithm>
#include <atomic>

#include "platform/runtime/engine.h"

namespace flick {

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::is_descendant_of(const GameObject& other) const {
  // The walk starts at the parent, so an object is not its own descendant; set_parent tests that
  // case separately.
  for (const GameObject* p = parent_; p; p = p->parent_)
    if (p == &other) return true;
  return false;
}

std::uint64_t GameObject::next_placement_stamp() {
  // One counter serves all objects, so a new stamp exceeds every earlier one. With a counter per
  // object, an ancestor's larger number could hide a change below it in placement_stamp's maximum.
  static std::atomic<std::uint64_t> clock{0};
  return clock.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::uint64_t GameObject::placement_stamp() const {
  std::uint64_t stamp = placement_changed_;
  for (const GameObject* p = parent_; p; p = p->parent_) stamp = std::max(stamp, p->placement_changed_);
  return stamp;
}

Vec3 GameObject::position() const {
  if (!parent_) return local_position_;
  return parent_->transform_point(local_position_);
}

Vec3 GameObject::transform_point(Vec3 local) const {
  // Scale comes first, then rotation, then translation; set_position undoes them in reverse order.
  Vec3 p = rotation().rotate(local.scaled(lossy_scale_of(*this)));
  return position() + p;
}

void GameObject::set_position(Vec3 p) {
  placement_touched();
  if (!parent_) {
    local_position_ = p;
    return;
  }
  Vec3 rel = parent_->rotation().inverse().rotate(p - parent_->position());
  Vec3 s = lossy_scale_of(*parent_);
  // With an unrotated parent at x = 10 and scale 2, world x = 16 gives rel.x = 6 and local x = 3.
  // An axis scaled to zero cannot be inverted, so its local value becomes 0 instead of dividing by
  // zero.
  local_position_ = {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0};
}

Quat GameObject::rotation() const {
  if (!parent_) return local_rotation_;
  return (parent_->rotation() * local_rotation_).normalized();
}

void GameObject::set_rotation(Quat q) {
  placement_touched();
  if (!parent_) {
    local_rotation_ = q;
    return;
  }
  local_rotation_ = (parent_->rotation().inverse() * q).normalized();
}

void GameObject::look_at(Vec3 target, Vec3 up) {
  Vec3 dir = target - position();
  // A target at almost the same point gives no usable direction, so the rotation stays as it was.
  if (dir.length() < 1e-6f) return;
  set_rotation(Quat::look_rotation(dir, up));
}

Vec3 GameObject::lossy_scale_of(const GameObject& o) {
  Vec3 s = o.local_scale_;
  // Scales multiply per axis and ignore the rotations between levels, so the result is approximate
  // under a rotated, unevenly scaled ancestor.
  for (const GameObject* p = o.parent_; p; p = p->parent_) s = s.scaled(p->local_scale_);
  return s;
}

Component* GameObject::get_component(const TypeInfo& type) const {
  for (auto& c : components_)
    if (c->alive() && type.is_instance(*c)) return c.get();
  return nullptr;
}

std::string GameObject::path() const {
  auto segment = [](const GameObject& o, const std::vector<GameObject*>& siblings) {
    int index = 0, same = 0;
    for (const GameObject* s : siblings) {
      // The index counts only siblings of the same name: among Ball, Post, Ball the last becomes
      // "Ball[1]" and the middle one stays "Post".
      if (s->name_ != o.name_) continue;
      if (s == &o) index = same;
      ++same;
    }
    return same > 1 ? o.name_ + "[" + std::to_string(index) + "]" : o.name_;
  };
  std::string out;
  for (const GameObject* o = this; o; o = o->parent_) {
    const std::vector<GameObject*>& siblings = o->parent_ ? o->parent_->children_ : engine_->roots();
    std::string seg = segment(*o, siblings);
    out = out.empty() ? seg : seg + "/" + out;
  }
  return out;
}

// ---- components, activation, the tree ----

Component& GameObject::add_component(const TypeInfo& type) {
  std::unique_ptr<Component> c = type.create();
  c->set_type(type);
  Component& ref = *c;
  engine_->attach_component(*this, std::move(c));
  return ref;
}

void GameObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  // Outside the world only the flag is recorded.
  if (in_world_ && !destroying_) engine_->refresh_activation(*this);
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
  // Moving an object under itself or a descendant would close a loop, and the walks up the parents
  // would never end.
  if (parent == parent_ || parent == this || (parent && parent->is_descendant_of(*this))) return;
  // Read before relinking, because both values derive from the old parent.
  Vec3 world_pos = position();
  Quat world_rot = rotation();
  if (parent_)
    std::erase(parent_->children_, this);
  else if (in_world_)
    std::erase(engine_->roots_, this);
  parent_ = parent;
  placement_touched();
  if (parent_)
    parent_->children_.push_back(this);
  else if (in_world_)
    engine_->roots_.push_back(this);
  if (keep_world) {
    set_position(world_pos);
    set_rotation(world_rot);
  }
  if (in_world_ && !destroying_) engine_->refresh_activation(*this);
}

// ---- messages ----

bool GameObject::deliver(std::string_view name, const MessageArg& arg, bool& had_error) {
  bool answered = false;
  // Copy: a handler may add or remove components of this object.
  std::vector<Component*> list;
  for (auto& c : components_) list.push_back(c.get());
  for (Component* c : list) {
    if (!c->alive()) continue;
    const MessageInfo* m = c->type().message(name);
    if (!m) continue;
    // Set before the argument check, so a mismatched argument logs its own error without a second
    // one about a missing receiver.
    answered = true;
    if (m->param != ArgKind::kNone && arg_kind(arg) != m->param) {
      engine_->log().error("message \"" + std::string(name) + "\" to \"" + path() + "\" (" + c->type().name +
                           ") needs " + arg_kind_name(m->param) + ", got " + arg_kind_name(arg_kind(arg)));
      had_error = true;
      continue;
    }
    m->invoke(*c, arg);
  }
  return answered;
}

bool GameObject::send_message(std::string_view name, const MessageArg& arg, Receiver receiver) {
  bool had_error = false;
  bool answered = alive() && active_ && deliver(name, arg, had_error);
  if (!answered && receiver == Receiver::kRequired)
    engine_->log().error("message \"" + std::string(name) + "\" to \"" + path() + "\" has no receiver");
  return answered;
}

bool GameObject::broadcast_message(std::string_view name, const MessageArg& arg, Receiver receiver) {
  // Collect first: each object is reached once even if a handler changes the tree.
  std::vector<Ref<GameObject>> targets;
  std::function<void(GameObject&)> collect = [&](GameObject& o) {
    // An inactive object cuts off its whole subtree.
    if (!o.active_) return;
    targets.emplace_back(&o);
    for (GameObject* c : o.children_) collect(*c);
  };
  if (alive()) collect(*this);
  bool answered = false, had_error = false;
  // Tested again at delivery, since an earlier handler may have destroyed or hidden a target.
  for (auto& t : targets)
    if (t && t->active_) answered |= t->deliver(name, arg, had_error);
  if (!answered && receiver == Receiver::kRequired)
    engine_->log().error("message \"" + std::string(name) + "\" to \"" + path() + "\" has no receiver");
  return answered;
}
}  // namespace flick
