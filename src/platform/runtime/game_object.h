// game_object.h — a scene object: name, tag, active flag, placement, parent and children, and
// the components attached to it.
//
// An object is active when it and all its ancestors are active. Placement is kept local to the
// parent; the world values are derived. Objects are owned by the engine: create, clone and
// destroy them through it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/runtime/component.h"
#include "platform/runtime/message.h"

namespace flick {

class Engine;
struct TypeInfo;

class GameObject {
 public:
  GameObject(Engine& engine, std::string name);
  ~GameObject();
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Engine& engine() const { return *engine_; }
  const Lifetime& lifetime() const { return lifetime_; }
  bool alive() const { return lifetime_.alive(); }

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string tag) { tag_ = std::move(tag); }
  bool compare_tag(std::string_view tag) const { return tag_ == tag; }

  bool active_self() const { return active_self_; }
  // Active in the hierarchy: this object and every ancestor are active.
  bool active() const { return active_; }
  // Shows or hides the object with its children; calls only on a real change.
  void set_active(bool active);

  GameObject* parent() const { return parent_; }
  const std::vector<GameObject*>& children() const { return children_; }
  // Moves the object under `parent` (nullptr: top level), keeping its world placement if asked.
  void set_parent(GameObject* parent, bool keep_world_placement = true);
  bool is_descendant_of(const GameObject& other) const;

  Vec3 local_position() const { return local_position_; }
  void set_local_position(Vec3 p) {
    local_position_ = p;
    placement_touched();
  }
  Quat local_rotation() const { return local_rotation_; }
  void set_local_rotation(Quat q) {
    local_rotation_ = q;
    placement_touched();
  }
  Vec3 local_scale() const { return local_scale_; }
  void set_local_scale(Vec3 s) {
    local_scale_ = s;
    placement_touched();
  }
  Vec3 position() const;
  void set_position(Vec3 p);
  Quat rotation() const;
  void set_rotation(Quat q);
  Vec3 forward() const { return rotation().rotate({0, 0, 1}); }
  // Turns the object so that its forward axis points at `target`.
  void look_at(Vec3 target, Vec3 up = {0, 1, 0});
  // A point given in this object's local space, in world space.
  Vec3 transform_point(Vec3 local) const;
  // A number that rises whenever the object's world placement may have changed: its own local
  // placement or parent, or an ancestor's. Equal numbers mean an unchanged world placement, so
  // what mirrors objects elsewhere (the physics world) can skip those that did not move.
  std::uint64_t placement_stamp() const;

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* get_component(const TypeInfo& type) const;
  // Components are found by their type tag (component.h), not by a dynamic_cast each.
  template <class T>
  T* get_component() const {
    for (auto& c : components_)
      if (c->alive() && component_is<T>(*c)) return static_cast<T*>(c.get());
    return nullptr;
  }
  template <class T>
  std::vector<T*> get_components() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (c->alive() && component_is<T>(*c)) out.push_back(static_cast<T*>(c.get()));
    return out;
  }
  // The first component of type T on this object or its descendants (active ones only unless asked).
  template <class T>
  T* get_component_in_children(bool include_inactive = false) const;
  // Adds a component; it wakes at once when the object is active.
  Component& add_component(const TypeInfo& type);
  template <class T>
  T& add_component();

  // Calls the operation `name` on every component of this object that answers it. An operation
  // that takes no parameter ignores the argument. Returns whether any component answered. A hidden
  // (inactive) object receives no messages: it answers as if none of its components had the operation.
  bool send_message(std::string_view name, const MessageArg& arg = {}, Receiver receiver = Receiver::kNotRequired);
  // The same, to this object and each of its active descendants, once each.
  bool broadcast_message(std::string_view name, const MessageArg& arg = {}, Receiver receiver = Receiver::kNotRequired);

  // Keeps this object (and its children) alive across scene loads.
  void mark_survive_scene_loads() { survive_scene_loads_ = true; }
  bool survives_scene_loads() const { return survive_scene_loads_; }

  // Names from the top level joined by "/", with "[i]" after a name shared by siblings.
  std::string path() const;
  // Which authored template this object was cloned from ("" for scene objects).
  const std::string& template_name() const { return template_name_; }

 private:
  friend class Engine;
  friend class Component;
  friend class SceneBuilder;
  bool deliver(std::string_view name, const MessageArg& arg, bool& had_error);
  static Vec3 lossy_scale_of(const GameObject& o);
  void placement_touched() { placement_changed_ = next_placement_stamp(); }
  static std::uint64_t next_placement_stamp();

  Engine* engine_;
  Lifetime lifetime_;
  std::string name_;
  std::string tag_ = "Untagged";
  std::string template_name_;
  bool active_self_ = true;
  bool active_ = false;  // set by the engine when the object joins the world
  bool in_world_ = false;
  bool survive_scene_loads_ = false;
  bool destroying_ = false;
  std::uint64_t seq_ = 0;
  GameObject* parent_ = nullptr;
  std::vector<GameObject*> children_;
  std::vector<std::unique_ptr<Component>> components_;
  Vec3 local_position_;
  Quat local_rotation_;
  Vec3 local_scale_{1, 1, 1};
  std::uint64_t placement_changed_ = next_placement_stamp();
};

template <class T>
T* GameObject::get_component_in_children(bool include_inactive) const {
  if (!include_inactive && !active_) return nullptr;
  if (T* t = get_component<T>()) return t;
  for (GameObject* c : children_)
    if (T* t = c->get_component_in_children<T>(include_inactive)) return t;
  return nullptr;
}

}  // namespace flick
