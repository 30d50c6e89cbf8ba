#include "platform/runtime/game_object.h"

#include "platform/runtime/engine.h"

namespace flick {

GameObject::GameObject(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}

GameObject::~GameObject() = default;

bool GameObject::is_descendant_of(const GameObject& other) const {
  for (const GameObject* p = parent_; p; p = p->parent_)
    if (p == &other) return true;
  return false;
}

Vec3 GameObject::position() const {
  if (!parent_) return local_position_;
  return parent_->transform_point(local_position_);
}

Vec3 GameObject::transform_point(Vec3 local) const {
  Vec3 p = rotation().rotate(local.scaled(lossy_scale_of(*this)));
  return position() + p;
}

void GameObject::set_position(Vec3 p) {
  if (!parent_) {
    local_position_ = p;
    return;
  }
  Vec3 rel = parent_->rotation().inverse().rotate(p - parent_->position());
  Vec3 s = lossy_scale_of(*parent_);
  local_position_ = {s.x != 0 ? rel.x / s.x : 0, s.y != 0 ? rel.y / s.y : 0, s.z != 0 ? rel.z / s.z : 0};
}

Quat GameObject::rotation() const {
  if (!parent_) return local_rotation_;
  return (parent_->rotation() * local_rotation_).normalized();
}

void GameObject::set_rotation(Quat q) {
  if (!parent_) {
    local_rotation_ = q;
    return;
  }
  local_rotation_ = (parent_->rotation().inverse() * q).normalized();
}

void GameObject::look_at(Vec3 target, Vec3 up) {
  Vec3 dir = target - position();
  if (dir.length() < 1e-6f) return;
  set_rotation(Quat::look_rotation(dir, up));
}

Vec3 GameObject::lossy_scale_of(const GameObject& o) {
  Vec3 s = o.local_scale_;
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

}  // namespace flick
