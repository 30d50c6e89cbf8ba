// engine_scenes.cpp — scenes: asking for one, making it, replacing the current one, validation.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/runtime/engine.h"
#include "platform/runtime/engine_internal.h"
#include "platform/runtime/scene_builder.h"

namespace flick {

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::load_scene(std::string_view name) {
  std::string n(name);
  if (!service<AssetLibrary>() || !assets().scene_exists(n)) {
    log_.error("scene \"" + n + "\" does not exist");
    return;
  }
  pending_scene_ = n;
}

bool Engine::build_scene(const std::string& name, std::vector<std::unique_ptr<GameObject>>& made, std::string* error) {
  auto desc = assets().scene(name, error);
  if (!desc) return false;
  SceneBuilder builder(*this, name, desc->file);
  return builder.build(desc->roots, made, error);
}

bool Engine::load_scene_now(std::string_view name, std::string* error) {
  std::string n(name);
  if (!assets().scene_exists(n)) {
    if (error) *error = "scene \"" + n + "\" does not exist";
    return false;
  }
  std::vector<std::unique_ptr<GameObject>> made;
  bool checked = has_checked_ && checked_name_ == n;
  if (checked) made = std::move(checked_);  // made by check_scene, woken by nothing yet
  SceneBuilder::discard(checked_);          // a check of another scene is stale now
  has_checked_ = false;
  if (!checked && !build_scene(n, made, error)) return false;
  // Every object not marked to survive goes; a marked object below one that goes is lifted to
  // the top level first so it lives on.
  std::vector<GameObject*> old_roots = roots_;
  for (GameObject* r : old_roots) {
    if (r->survive_scene_loads_) continue;
    std::function<void(GameObject&)> lift = [&](GameObject& x) {
      for (GameObject* c : std::vector<GameObject*>(x.children_)) {
        if (c->survive_scene_loads_)
          c->set_parent(nullptr, true);
        else
          lift(*c);
      }
    };
    lift(*r);
  }
  for (GameObject* r : std::vector<GameObject*>(roots_))
    if (!r->survive_scene_loads_ && r->alive()) destroy_now(*r);
  std::vector<GameObject*> new_roots;
  for (auto& o : made) {
    o->seq_ = next_seq_++;
    for (auto& c : o->components_) c->seq_ = next_seq_++;
    if (!o->parent_) new_roots.push_back(o.get());
  }
  for (auto& o : made) {
    objects_.push_back(std::move(o));
    ++live_objects_;
  }
  scene_name_ = n;
  scene_started_ = true;
  // A cap too low for the scene's own objects would refuse the clones the scene itself makes (the
  // match's ball) and leave it waiting for them: while a scene is loaded, the cap is at least the
  // objects it makes with one clone of each template it reaches.
  scene_floor_ = objects_needed(n).value_or(0);
  const std::size_t set_cap = max_live_objects_setting();
  if (set_cap < scene_floor_ && floor_reported_.insert(n).second)
    log_.error("setting max_live_objects: " + std::to_string(set_cap) + " is below the " +
               std::to_string(scene_floor_) + " objects scene \"" + n +
               "\" makes with one clone of each template it reaches: the cap is " + std::to_string(scene_floor_) +
               " while it is loaded");
  join_world(new_roots, true);
  return true;
}

void Engine::perform_scene_load(const std::string& name) {
  std::string error;
  if (!load_scene_now(name, &error)) log_.error(error);
}

std::vector<std::string> Engine::validate_assets() {
  // Every fault of every file: what a file's reader rejects, then what making its objects finds
  // in the parts that could be read.
  std::vector<std::string> faults;
  auto check = [&](const std::string& name, bool is_template) {
    auto desc = assets().read_for_check(name, is_template, faults);
    if (!desc) return;
    std::vector<std::unique_ptr<GameObject>> made;
    SceneBuilder(*this, name, desc->file).build(desc->roots, made, nullptr, &faults);
    SceneBuilder::discard(made);
  };
  for (const std::string& name : assets().template_names()) check(name, true);
  for (const std::string& name : assets().scene_names()) check(name, false);
  return faults;
}

bool Engine::check_scene(const std::string& name, std::string* error) {
  if (!assets().scene_exists(name)) {
    if (error) *error = "scene \"" + name + "\" does not exist";
    return false;
  }
  SceneBuilder::discard(checked_);
  has_checked_ = false;
  std::vector<std::unique_ptr<GameObject>> made;
  auto desc = assets().scene(name, error);
  if (!desc) return false;
  SceneBuilder scene(*this, name, desc->file);
  if (!scene.build(desc->roots, made, error)) return false;
  // Kept for the load if everything it reaches can be made too.
  std::vector<std::unique_ptr<GameObject>> scene_made = std::move(made);
  made.clear();
  struct Discard {
    std::vector<std::unique_ptr<GameObject>>& made;
    ~Discard() { SceneBuilder::discard(made); }
  } discard_unless_kept{scene_made};
  // Each template the scene names, then each one those name, until none is new.
  std::vector<std::string> reached = scene.templates_named();
  for (std::size_t i = 0; i < reached.size(); ++i) {
    auto t = assets().template_desc(reached[i], error);
    if (!t) return false;
    SceneBuilder templ(*this, reached[i], t->file);
    if (!templ.build(t->roots, made, error)) return false;
    SceneBuilder::discard(made);
    for (const std::string& next : templ.templates_named())
      if (std::find(reached.begin(), reached.end(), next) == reached.end()) reached.push_back(next);
  }
  checked_name_ = name;
  checked_ = std::move(scene_made);
  has_checked_ = true;
  return true;
}

namespace {

// The templates a description names in its components' template fields, as the builder resolves
// them (a template field holds the template's name).
void templates_named_in(const ObjectDesc& desc, std::vector<std::string>& out) {
  for (const ComponentDesc& c : desc.components) {
    if (!c.type || !c.fields || !c.fields->is_object()) continue;
    for (const FieldInfo& f : c.type->fields) {
      if (std::string_view(f.kind) != FieldCodec<TemplateRef>::kind()) continue;
      auto it = c.fields->find(f.name);
      if (it != c.fields->end() && it->is_string()) out.push_back(it->get<std::string>());
    }
  }
  for (const ObjectDesc& child : desc.children) templates_named_in(child, out);
}

}  // namespace

std::optional<std::size_t> Engine::objects_needed(const std::string& scene) {
  auto desc = assets().scene(scene, nullptr);
  if (!desc) return std::nullopt;
  std::size_t count = 0;
  std::vector<std::string> reached;
  for (const ObjectDesc& root : desc->roots) {
    count += object_count(root);
    templates_named_in(root, reached);
  }
  // Each template the scene names, then each one those name, until none is new.
  for (std::size_t i = 0; i < reached.size(); ++i) {
    if (std::find(reached.begin(), reached.begin() + static_cast<std::ptrdiff_t>(i), reached[i]) !=
        reached.begin() + static_cast<std::ptrdiff_t>(i))
      continue;  // counted already
    auto t = assets().template_desc(reached[i], nullptr);
    if (!t) continue;
    for (const ObjectDesc& root : t->roots) {
      count += object_count(root);
      templates_named_in(root, reached);
    }
  }
  return count;
}

}  // namespace flick
