// engine_objects.cpp — objects and components: making, waking, activation, cloning, destruction,
// lookups, and the physics callbacks that reach components.
#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/runtime/engine.h"
#include "platform/runtime/engine_internal.h"
#include "platform/runtime/scene_builder.h"

namespace flick {

// ---------------------------------------------------------------------------------------------
// Objects and components

GameObject& Engine::create_object(std::string name) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& o = *owned;
  o.seq_ = next_seq_++;
  // The object lives on the heap, so the reference taken above stays valid when ownership moves
  // into objects_ and when that vector grows.
  objects_.push_back(std::move(owned));
  ++live_objects_;
  join_world({&o}, false);
  return o;
}

// Inserts at the upper bound, so ordered_ stays sorted without a full sort. The phase lists are
// not touched here: a phase may be walking one of them, so only the flag is set and the newcomer
// appears when the next phase asks for its list.
void Engine::insert_ordered(Component* c) {
  auto pos = std::upper_bound(ordered_.begin(), ordered_.end(), c, phase_before);
  ordered_.insert(pos, c);
  ordered_dirty_ = true;
}

// Hands out a reference to a shared list, not a copy. One rebuild refills all four lists from
// ordered_, so they inherit its phase order. Destroyed components can still be listed until the
// end of the frame, which is why callers test alive() on every entry.
std::vector<Component*>& Engine::phase_components(unsigned hook) {
  if (ordered_dirty_) {
    // A type loses a hook's bit the first time its empty version runs; until the lists are made
    // again its components stay in them and are skipped by the phase.
    std::pair<unsigned, std::vector<Component*>*> walks[] = {{kHookFixedStep, &fixed_step_walk_},
                                                             {kHookUpdate, &update_walk_},
                                                             {kHookLateUpdate, &late_update_walk_},
                                                             {kHookOverlay, &overlay_walk_}};
    for (auto& [bit, walk] : walks) {
      walk->clear();
      for (Component* c : ordered_)
        if (c->type().hooks & bit) walk->push_back(c);
    }
    ordered_dirty_ = false;
  }
  switch (hook) {
    case kHookFixedStep:
      return fixed_step_walk_;
    case kHookUpdate:
      return update_walk_;
    case kHookLateUpdate:
      return late_update_walk_;
    default:
      return overlay_walk_;
  }
}

void Engine::attach_component(GameObject& object, std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->object_ = &object;
  c->seq_ = next_seq_++;
  object.components_.push_back(std::move(component));
  // Outside the world the component is only stored; join_world gives it a place in ordered_ and
  // wakes it later. In an active object wake() runs before this call returns.
  if (object.in_world_) {
    insert_ordered(c);
    if (object.active_) wake_and_enable(*c);
  }
}

// Brings a component as far as its state allows: wake() once in its life, became_active() once per
// activation, then a place in the start queue. A disabled component in an active object is woken
// but gets no became_active() until it is enabled.
void Engine::wake_and_enable(Component& c) {
  if (!c.alive() || !c.game_object().active_) return;
  if (!c.woken_) {
    c.woken_ = true;
    c.wake();
  }
  // Everything is tested again because wake() may have destroyed or disabled the component, or
  // hidden its object.
  if (c.alive() && c.enabled_ && !c.active_notified_ && c.game_object().active_) {
    // Set before the callback, so a nested call from became_active() does not notify a second
    // time.
    c.active_notified_ = true;
    c.became_active();
    schedule_start(c);
  }
}

void Engine::schedule_start(Component& c) {
  // start_pending_ keeps a component that is switched off and on before its start from being
  // queued twice. If it is inactive when phase_start reaches it, the flag is cleared there and the
  // next activation queues it again.
  if (!c.started_ && !c.start_pending_) {
    c.start_pending_ = true;
    start_queue_.push_back(&c);
  }
}

// Puts freshly made top-level objects into the world: every object gets its place in the phase
// order, then the components of active objects wake and become active. Scene loads and clones
// wake in phase order; objects made one at a time in creation order.
void Engine::join_world(const std::vector<GameObject*>& new_roots, bool sort_by_order) {
  // Components are gathered first and woken last, so the whole new tree has its flags and its
  // phase places before any wake() runs, and a wake() that adds components cannot disturb the
  // loops over components_.
  std::vector<Component*> woken;
  std::function<void(GameObject&, bool)> enter = [&](GameObject& o, bool parent_active) {
    o.in_world_ = true;
    // An object is active only if it and all its ancestors are: an active child under a
    // switched-off root gets active_ = false and its components are not woken.
    o.active_ = o.active_self_ && parent_active;
    for (auto& c : o.components_) {
      insert_ordered(c.get());
      if (o.active_) woken.push_back(c.get());
    }
    for (GameObject* child : o.children_) enter(*child, o.active_);
  };
  for (GameObject* r : new_roots) {
    if (!r->parent_) roots_.push_back(r);
    enter(*r, r->parent_ ? r->parent_->active_ : true);
  }
  if (sort_by_order) {
    // With the sort, a child's component of execution order -5 wakes before its parent's of order
    // 0; without it the parent's comes first.
    std::stable_sort(woken.begin(), woken.end(), phase_before);
  }
  for (Component* c : woken) wake_and_enable(*c);
}

// Compares the state the object should have with the one stored. Switching an object on under an
// inactive parent gives false for both, so nothing is called.
void Engine::refresh_activation(GameObject& o) {
  bool now = o.active_self_ && (!o.parent_ || o.parent_->active_);
  if (now == o.active_) return;
  if (now) {
    std::vector<Component*> woken;
    activate_subtree(o, woken);
    for (Component* c : woken) wake_and_enable(*c);
  } else {
    deactivate_subtree(o);
  }
}

void Engine::activate_subtree(GameObject& o, std::vector<Component*>& woken) {
  o.active_ = o.active_self_ && (!o.parent_ || o.parent_->active_);
  // Stops at a child that is itself switched off; everything below it is already inactive and
  // stays so.
  if (!o.active_) return;
  for (auto& c : o.components_) woken.push_back(c.get());
  for (GameObject* child : o.children_) activate_subtree(*child, woken);
}

void Engine::deactivate_subtree(GameObject& o) {
  if (!o.active_) return;
  // Cleared before the callbacks, so a component that enables itself in became_inactive() is
  // turned away by component_enabled_changed.
  o.active_ = false;
  for (auto& c : o.components_) {
    if (c->alive() && c->active_notified_) {
      c->active_notified_ = false;
      c->became_inactive();
    }
    // Hiding an object ends the routines running on it.
    if (c->alive()) stop_routines(*c);
  }
  for (GameObject* child : o.children_) deactivate_subtree(*child);
}

// Expects enabled_ to hold the new value already. Under an inactive object nothing happens now;
// wake_and_enable reads enabled_ when the object is activated. Unlike deactivate_subtree, this
// path does not call stop_routines.
void Engine::component_enabled_changed(Component& c) {
  if (!c.game_object().active_) return;
  if (c.enabled_) {
    wake_and_enable(c);
  } else if (c.active_notified_) {
    c.active_notified_ = false;
    c.became_inactive();
  }
}

GameObject* Engine::instantiate(const TemplateRef& templ) {
  // Tested here as well as in the other overload, because the delegating call reads the template's
  // own placement through desc.
  if (!templ.desc) {
    log_.error("cannot clone a missing template" + (templ.name.empty() ? "" : " \"" + templ.name + "\""));
    return nullptr;
  }
  return instantiate(templ, templ.desc->position, templ.desc->rotation);
}

GameObject* Engine::instantiate(const TemplateRef& templ, Vec3 position, Quat rotation) {
  if (!templ.desc) {
    log_.error("cannot clone a missing template" + (templ.name.empty() ? "" : " \"" + templ.name + "\""));
    return nullptr;
  }
  // A template that keeps cloning itself must take neither all memory nor all time: a clone that
  // would pass the live cap, or the frame's budget of cloned objects, is refused before anything
  // of it is made, with one error line per frame however many are refused.
  const std::size_t count = object_count(*templ.desc);
  // The budget is reset by the first clone attempted in a new frame, so no phase has to do it.
  if (frame_ != clone_budget_frame_) {
    clone_budget_frame_ = frame_;
    cloned_this_frame_ = 0;
  }
  const std::size_t cap = max_live_objects();
  // Reaching the cap is allowed, passing it is not: with a cap of 1000 and 990 live, a template of
  // 10 objects is made and one of 11 is refused.
  const bool over_cap = live_objects_ + count > cap;
  if (over_cap || cloned_this_frame_ + count > kMaxClonedObjectsPerFrame) {
    // Kept as frame_ + 1 so that frame 0 is marked by 1 and a stored 0 matches no frame.
    if (clone_refused_frame_ != frame_ + 1) {
      clone_refused_frame_ = frame_ + 1;
      log_.error("clone of \"" + templ.name + "\" refused: " +
                 (over_cap ? std::to_string(live_objects_) + " live objects, at most " + std::to_string(cap) +
                                 " (setting max_live_objects)"
                           : std::to_string(cloned_this_frame_) + " objects cloned in this frame, at most " +
                                 std::to_string(kMaxClonedObjectsPerFrame) + " a frame"));
    }
    return nullptr;
  }
  SceneBuilder builder(*this, templ.name, "template " + templ.name);
  std::vector<std::unique_ptr<GameObject>> made;
  std::string error;
  if (!builder.build({*templ.desc}, made, &error)) {
    log_.error(error);
    return nullptr;
  }
  // Both counters must be raised before join_world: a wake() in there may clone again, and that
  // nested call has to see these objects to be stopped by the limits.
  cloned_this_frame_ += made.size();
  GameObject* root = made.front().get();
  root->template_name_ = templ.name;
  root->local_position_ = position;
  root->local_rotation_ = rotation;
  root->placement_touched();
  for (auto& o : made) {
    // Numbers are given before join_world, which sorts by creation order; each object comes just
    // ahead of its own components.
    o->seq_ = next_seq_++;
    for (auto& c : o->components_) c->seq_ = next_seq_++;
    objects_.push_back(std::move(o));
    ++live_objects_;
  }
  trace("spawn", templ.name);
  join_world({root}, true);
  return root;
}

std::size_t Engine::object_count(const ObjectDesc& desc) {
  // Counts the object itself and all its descendants: a root with two children, one of which has a
  // child, gives 4.
  std::size_t n = 1;
  for (const ObjectDesc& child : desc.children) n += object_count(child);  // depth bounded when read
  return n;
}

std::size_t Engine::max_live_objects_setting() const {
  const Settings* settings = service<Settings>();
  double cap = settings ? settings->number("max_live_objects", kDefaultMaxLiveObjects) : kDefaultMaxLiveObjects;
  return static_cast<std::size_t>(cap);
}

// The larger wins: a setting of 500 with a floor of 800 allows 800.
std::size_t Engine::max_live_objects() const { return std::max(max_live_objects_setting(), scene_floor_); }

void Engine::destroy(GameObject* object, double delay) {
  if (!object || !object->alive()) return;
  if (delay > 0) {
    // Delay is in seconds and runs on scaled time: 0.25 at 2,000,000 falls due at 2,250,000, and a
    // time scale of 0 holds it back. Without a delay the object goes at the end of the current
    // frame, and stays alive until then.
    delayed_destroys_.push_back({scaled_time_us_ + std::round(delay * 1e6), object});
  } else {
    destroy_queue_.emplace_back(object);
  }
}

void Engine::destroy(Component* component) {
  if (component && component->alive()) component_destroy_queue_.emplace_back(component);
}

// Runs the callbacks inside this call instead of queueing; the memory still waits in the
// graveyard.
void Engine::destroy_immediate(GameObject* object) {
  if (object && object->alive()) destroy_now(*object);
}

void Engine::destroy_now(GameObject& o) {
  // Makes repeated requests harmless: an object queued twice, or destroyed again from its own
  // callbacks, returns here. The whole subtree is marked before the first callback, so this holds
  // for its children too.
  if (o.destroying_) return;
  std::function<void(GameObject&)> mark = [&](GameObject& x) {
    x.destroying_ = true;
    for (GameObject* c : x.children_) mark(*c);
  };
  mark(o);
  deactivate_subtree(o);
  std::function<void(GameObject&)> finish = [&](GameObject& x) {
    // Children finish before their parent. The list is copied because on_destroy() may change it.
    for (GameObject* child : std::vector<GameObject*>(x.children_)) finish(*child);
    for (auto& c : x.components_) {
      if (!c->alive()) continue;
      // Needed although deactivate_subtree stops routines, since that returns at once for an
      // object that was already inactive.
      stop_routines(*c);
      // A component that never woke gets no on_destroy(). Its lifetime ends only after the
      // callback.
      if (c->woken_) c->on_destroy();
      c->lifetime_.end();
    }
    x.lifetime_.end();
  };
  finish(o);
  if (o.parent_)
    std::erase(o.parent_->children_, &o);
  else
    std::erase(roots_, &o);
  o.parent_ = nullptr;
  o.placement_touched();
  retire(o);
  ordered_dirty_ = true;
}

// Moves a destroyed subtree out of the live list; the memory is freed at the end of the frame.
void Engine::retire(GameObject& o) {
  // Relies on children_ still being linked below the destroyed object; destroy_now detaches only
  // the top one.
  for (GameObject* child : o.children_) retire(*child);
  auto it = std::find_if(objects_.begin(), objects_.end(), [&](auto& p) { return p.get() == &o; });
  if (it != objects_.end()) {
    graveyard_.push_back(std::move(*it));
    objects_.erase(it);
    --live_objects_;
  }
}

void Engine::destroy_component_now(Component& c) {
  if (!c.alive()) return;
  if (c.active_notified_) {
    c.active_notified_ = false;
    c.became_inactive();
  }
  stop_routines(c);
  if (c.woken_) c.on_destroy();
  c.lifetime_.end();
  ordered_dirty_ = true;
  auto& list = c.game_object().components_;
  auto it = std::find_if(list.begin(), list.end(), [&](auto& p) { return p.get() == &c; });
  if (it != list.end()) {
    // Ownership moves instead of ending, because ordered_, the phase lists and the start queue may
    // still hold raw pointers to this component until the end of the frame.
    component_graveyard_.push_back(std::move(*it));
    list.erase(it);
  }
}

std::size_t Engine::component_count() const {
  // Dead components stay in ordered_ until the end of the frame, so its size would count too many.
  return static_cast<std::size_t>(
      std::count_if(ordered_.begin(), ordered_.end(), [](Component* c) { return c->alive(); }));
}

GameObject* Engine::find(std::string_view name_or_path) const {
  // A segment "Name[i]" is the i-th of the siblings called Name, as snapshot paths write it.
  auto indexed = [](std::string_view seg, std::string_view& name, std::size_t& index) {
    if (seg.size() < 4 || seg.back() != ']') return false;
    std::size_t open = seg.rfind('[');
    // Refuses a segment with no name, "[0]", and one with no digits, "Name[]".
    if (open == std::string_view::npos || open == 0 || open + 2 > seg.size() - 1) return false;
    std::size_t n = 0;
    for (char c : seg.substr(open + 1, seg.size() - open - 2)) {
      if (c < '0' || c > '9') return false;
      // "Enemy[12]" yields the name "Enemy" and index 1 * 10 + 2 = 12.
      n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    name = seg.substr(0, open);
    index = n;
    return true;
  };
  std::string_view probe_name;
  std::size_t probe_index = 0;
  // An index alone makes it a path, so "Door[1]" looks only at the top level while "Door" searches
  // every live object.
  bool is_path = name_or_path.find('/') != std::string_view::npos || indexed(name_or_path, probe_name, probe_index);
  if (!is_path) {
    for (auto& o : objects_)
      if (o->alive() && o->active_ && o->name_ == name_or_path) return o.get();
    return nullptr;
  }
  // A path: walk from the top level by names.
  std::vector<GameObject*> level = roots_;
  GameObject* found = nullptr;
  std::size_t start = 0;
  while (start <= name_or_path.size()) {
    std::size_t slash = name_or_path.find('/', start);
    std::string_view part =
        name_or_path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    std::string_view name = part;
    std::size_t index = 0;
    if (!indexed(part, name, index)) {
      name = part;
      index = 0;
    }
    found = nullptr;
    // Counts only living siblings of that name, from 0: among Door, Lamp, Door, "Door[1]" is the
    // last one. Without an index the first match is taken.
    std::size_t seen = 0;
    for (GameObject* o : level)
      if (o->alive() && o->name_ == name && seen++ == index) {
        found = o;
        break;
      }
    // A name that itself ends in "[i]" is taken as written when no sibling matches the index.
    if (!found && name != part)
      for (GameObject* o : level)
        if (o->alive() && o->name_ == part) {
          found = o;
          break;
        }
    if (!found) return nullptr;
    if (slash == std::string_view::npos) break;
    level = found->children_;
    start = slash + 1;
  }
  // The walk passes through inactive objects, but the result must be active, which an inactive
  // ancestor rules out.
  return found && found->active_ ? found : nullptr;
}

GameObject* Engine::find_with_tag(std::string_view tag) const {
  for (auto& o : objects_)
    if (o->alive() && o->active_ && o->tag_ == tag) return o.get();
  return nullptr;
}

std::vector<GameObject*> Engine::find_all_with_tag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (auto& o : objects_)
    if (o->alive() && o->active_ && o->tag_ == tag) out.push_back(o.get());
  return out;
}

Component* Engine::find_object_of_type(const TypeInfo& type) const {
  // Walks in phase order, so of several matches the one with the lowest execution order is
  // returned. A disabled component on an active object counts.
  for (Component* c : ordered_)
    if (c->alive() && c->game_object().active() && type.is_instance(*c)) return c;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Physics callbacks

void Engine::notify_contact(GameObject& object, const Contact& contact) {
  if (!object.alive() || !object.active_) return;
  // Works on a copy because a callback may add or destroy components. A destroyed one is still in
  // memory and is skipped by alive(); enabled_ is not tested, so disabled components that have
  // woken are called too.
  std::vector<Component*> list;
  for (auto& c : object.components_) list.push_back(c.get());
  for (Component* c : list)
    if (c->alive() && c->woken_) c->on_contact(contact);
}

void Engine::notify_trigger(GameObject& object, GameObject& other) {
  if (!object.alive() || !object.active_) return;
  // Watches the other object: if one component's on_trigger() destroys it, the remaining
  // components are not called.
  Ref<GameObject> other_ref(&other);
  std::vector<Component*> list;
  for (auto& c : object.components_) list.push_back(c.get());
  for (Component* c : list)
    if (c->alive() && c->woken_ && other_ref) c->on_trigger(other);
}

}  // namespace flick
