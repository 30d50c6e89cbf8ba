#include "platform/runtime/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/physics.h"
#include "platform/runtime/scene_builder.h"

namespace flick {

namespace {
// Phase order: the type's execution order, then creation order.
bool phase_before(const Component* a, const Component* b) {
  int oa = a->type().execution_order, ob = b->type().execution_order;
  if (oa != ob) return oa < ob;
  return a->creation_order() < b->creation_order();
}
}  // namespace

struct Engine::RoutineSlot {
  Component* owner = nullptr;
  Routine::Handle handle;
  std::uint64_t seq = 0;
  WaitRequest::Kind waiting = WaitRequest::Kind::kNone;
  double due_us = 0;                   // seconds waits: scaled time at which the wait is over
  std::uint64_t not_before_frame = 0;  // every wait resumes in a later frame
  std::function<bool()> condition;
  bool running = false;
  bool cancelled = false;
  bool finished = false;
};

namespace {
// Live engines in the order they were made; the last one is the current engine.
std::vector<Engine*>& live_engines() {
  static std::vector<Engine*> engines;
  return engines;
}
}  // namespace

Engine::Engine(EngineServices services) : services_(services) { live_engines().push_back(this); }

Engine* Engine::current() { return live_engines().empty() ? nullptr : live_engines().back(); }

Engine::~Engine() {
  std::erase(live_engines(), this);
  // Tear the world down without calling into components: routines first (their frames may hold
  // references into components), then the objects.
  for (auto& slot : routines_)
    if (slot->handle) slot->handle.destroy();
  routines_.clear();
  for (auto& o : objects_)
    if (o) {
      for (auto& c : o->components_) c->lifetime_.end();
      o->lifetime_.end();
    }
}

void Engine::remove_frame_service(FrameService* service) { std::erase(frame_services_, service); }

void Engine::trace(std::string_view event, std::string_view args) {
  if (trace_) trace_->event(event, args);
}

void Engine::open_url(std::string_view url) {
  trace("url", url);
  if (services_.url_opener) services_.url_opener->open(url);
}

void Engine::add_snapshot_section(std::string name, std::function<void(Json&)> write) {
  snapshot_sections_.emplace_back(std::move(name), std::move(write));
}

// ---------------------------------------------------------------------------------------------
// Objects and components

GameObject& Engine::create_object(std::string name) {
  auto owned = std::make_unique<GameObject>(*this, std::move(name));
  GameObject& o = *owned;
  o.seq_ = next_seq_++;
  objects_.push_back(std::move(owned));
  ++live_objects_;
  join_world({&o}, false);
  return o;
}

void Engine::insert_ordered(Component* c) {
  auto pos = std::upper_bound(ordered_.begin(), ordered_.end(), c, phase_before);
  ordered_.insert(pos, c);
  ordered_dirty_ = true;
}

std::vector<Component*>& Engine::ordered_snapshot() {
  if (ordered_dirty_) {
    ordered_walk_ = ordered_;
    ordered_dirty_ = false;
  }
  return ordered_walk_;
}

void Engine::attach_component(GameObject& object, std::unique_ptr<Component> component) {
  Component* c = component.get();
  c->object_ = &object;
  c->seq_ = next_seq_++;
  object.components_.push_back(std::move(component));
  if (object.in_world_) {
    insert_ordered(c);
    if (object.active_) wake_and_enable(*c);
  }
}

Component& GameObject::add_component(const TypeInfo& type) {
  std::unique_ptr<Component> c = type.create();
  c->type_ = &type;
  Component& ref = *c;
  engine_->attach_component(*this, std::move(c));
  return ref;
}

void Engine::wake_and_enable(Component& c) {
  if (!c.alive() || !c.game_object().active_) return;
  if (!c.woken_) {
    c.woken_ = true;
    c.wake();
  }
  if (c.alive() && c.enabled_ && !c.active_notified_ && c.game_object().active_) {
    c.active_notified_ = true;
    c.became_active();
    schedule_start(c);
  }
}

void Engine::schedule_start(Component& c) {
  if (!c.started_ && !c.start_pending_) {
    c.start_pending_ = true;
    start_queue_.push_back(&c);
  }
}

// Puts freshly made top-level objects into the world: every object gets its place in the phase
// order, then the components of active objects wake and become active. Scene loads and clones
// wake in phase order; objects made one at a time in creation order.
void Engine::join_world(const std::vector<GameObject*>& new_roots, bool sort_by_order) {
  std::vector<Component*> woken;
  std::function<void(GameObject&, bool)> enter = [&](GameObject& o, bool parent_active) {
    o.in_world_ = true;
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
    std::stable_sort(woken.begin(), woken.end(), phase_before);
  }
  for (Component* c : woken) wake_and_enable(*c);
}

void GameObject::set_active(bool active) {
  if (active_self_ == active) return;
  active_self_ = active;
  if (in_world_ && !destroying_) engine_->refresh_activation(*this);
}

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
  if (!o.active_) return;
  for (auto& c : o.components_) woken.push_back(c.get());
  for (GameObject* child : o.children_) activate_subtree(*child, woken);
}

void Engine::deactivate_subtree(GameObject& o) {
  if (!o.active_) return;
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

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (object_ && object_->in_world_ && alive()) engine().component_enabled_changed(*this);
}

void Engine::component_enabled_changed(Component& c) {
  if (!c.game_object().active_) return;
  if (c.enabled_) {
    wake_and_enable(c);
  } else if (c.active_notified_) {
    c.active_notified_ = false;
    c.became_inactive();
  }
}

void GameObject::set_parent(GameObject* parent, bool keep_world) {
  if (parent == parent_ || parent == this || (parent && parent->is_descendant_of(*this))) return;
  Vec3 world_pos = position();
  Quat world_rot = rotation();
  if (parent_)
    std::erase(parent_->children_, this);
  else if (in_world_)
    std::erase(engine_->roots_, this);
  parent_ = parent;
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

GameObject* Engine::instantiate(const TemplateRef& templ) {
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
  SceneBuilder builder(*this, templ.name, "template " + templ.name);
  std::vector<std::unique_ptr<GameObject>> made;
  std::string error;
  if (!builder.build({*templ.desc}, made, &error)) {
    log_.error(error);
    return nullptr;
  }
  GameObject* root = made.front().get();
  root->template_name_ = templ.name;
  root->local_position_ = position;
  root->local_rotation_ = rotation;
  for (auto& o : made) {
    o->seq_ = next_seq_++;
    for (auto& c : o->components_) c->seq_ = next_seq_++;
    objects_.push_back(std::move(o));
    ++live_objects_;
  }
  trace("spawn", templ.name);
  join_world({root}, true);
  return root;
}

void Engine::destroy(GameObject* object, double delay) {
  if (!object || !object->alive()) return;
  if (delay > 0) {
    delayed_destroys_.push_back({scaled_time_us_ + std::round(delay * 1e6), object});
  } else {
    destroy_queue_.emplace_back(object);
  }
}

void Engine::destroy(Component* component) {
  if (component && component->alive()) component_destroy_queue_.emplace_back(component);
}

void Engine::destroy_immediate(GameObject* object) {
  if (object && object->alive()) destroy_now(*object);
}

void Engine::destroy_now(GameObject& o) {
  if (o.destroying_) return;
  std::function<void(GameObject&)> mark = [&](GameObject& x) {
    x.destroying_ = true;
    for (GameObject* c : x.children_) mark(*c);
  };
  mark(o);
  deactivate_subtree(o);
  std::function<void(GameObject&)> finish = [&](GameObject& x) {
    for (GameObject* child : std::vector<GameObject*>(x.children_)) finish(*child);
    for (auto& c : x.components_) {
      if (!c->alive()) continue;
      stop_routines(*c);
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
  retire(o);
  ordered_dirty_ = true;
}

// Moves a destroyed subtree out of the live list; the memory is freed at the end of the frame.
void Engine::retire(GameObject& o) {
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
    component_graveyard_.push_back(std::move(*it));
    list.erase(it);
  }
}

GameObject* Engine::find(std::string_view name_or_path) const {
  // A segment "Name[i]" is the i-th of the siblings called Name, as snapshot paths write it.
  auto indexed = [](std::string_view seg, std::string_view& name, std::size_t& index) {
    if (seg.size() < 4 || seg.back() != ']') return false;
    std::size_t open = seg.rfind('[');
    if (open == std::string_view::npos || open == 0 || open + 2 > seg.size() - 1) return false;
    std::size_t n = 0;
    for (char c : seg.substr(open + 1, seg.size() - open - 2)) {
      if (c < '0' || c > '9') return false;
      n = n * 10 + static_cast<std::size_t>(c - '0');
    }
    name = seg.substr(0, open);
    index = n;
    return true;
  };
  std::string_view probe_name;
  std::size_t probe_index = 0;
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
  for (Component* c : ordered_)
    if (c->alive() && c->game_object().active() && type.is_instance(*c)) return c;
  return nullptr;
}

// ---------------------------------------------------------------------------------------------
// Routines

void Component::start_routine(Routine routine) { engine().start_routine(*this, std::move(routine)); }

bool Component::start_routine(std::string_view name, const MessageArg& arg) {
  const RoutineInfo* info = type_->routine(name);
  if (!info) {
    report_error("has no routine \"" + std::string(name) + "\"");
    return false;
  }
  if (info->param != ArgKind::kNone && arg_kind(arg) != info->param) {
    report_error("routine \"" + std::string(name) + "\" needs " + arg_kind_name(info->param) + ", got " +
                 arg_kind_name(arg_kind(arg)));
    return false;
  }
  engine().start_routine(*this, info->make(*this, arg));
  return true;
}

void Component::stop_all_routines() { engine().stop_routines(*this); }

void Engine::start_routine(Component& owner, Routine routine) {
  if (!routine) return;
  if (!owner.alive() || !owner.game_object().active_) {
    log_.error("cannot start a routine on \"" + owner.game_object().path() + "\" (" + owner.type().name +
               "): the object is inactive or destroyed");
    return;
  }
  auto slot = std::make_unique<RoutineSlot>();
  slot->owner = &owner;
  slot->handle = routine.release();
  slot->seq = next_routine_seq_++;
  RoutineSlot& s = *slot;
  routines_.push_back(std::move(slot));
  resume(s);  // a started routine runs at once up to its first wait
}

void Engine::resume(RoutineSlot& s) {
  s.running = true;
  s.waiting = WaitRequest::Kind::kNone;
  s.handle.resume();
  s.running = false;
  auto& promise = s.handle.promise();
  if (promise.error) {
    try {
      std::rethrow_exception(promise.error);
    } catch (const std::exception& e) {
      log_.error("a routine of \"" + s.owner->game_object().path() + "\" failed: " + e.what());
    } catch (...) {
      log_.error("a routine of \"" + s.owner->game_object().path() + "\" failed");
    }
    promise.error = nullptr;
    s.finished = true;
  }
  if (s.cancelled || s.finished || s.handle.done()) {
    s.finished = true;
    s.handle.destroy();
    s.handle = {};
    return;
  }
  arm_wait(s);
}

void Engine::arm_wait(RoutineSlot& s) {
  WaitRequest& w = s.handle.promise().wait;
  s.waiting = w.kind == WaitRequest::Kind::kNone ? WaitRequest::Kind::kFrame : w.kind;
  // Every wait ends in a later frame than the one it began in (a wait begun between frames ends
  // in the next frame to run).
  s.not_before_frame = frame_running_ ? frame_ + 1 : frame_;
  if (s.waiting == WaitRequest::Kind::kSeconds) s.due_us = scaled_time_us_ + std::round(w.seconds * 1e6);
  s.condition = std::move(w.condition);
  w = WaitRequest{};
}

void Engine::stop_routines(Component& owner) {
  for (auto& s : routines_) {
    if (s->owner != &owner || s->finished) continue;
    s->cancelled = true;
    if (!s->running && s->handle) {
      s->handle.destroy();
      s->handle = {};
      s->finished = true;
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Messages

bool GameObject::deliver(std::string_view name, const MessageArg& arg, bool& had_error) {
  bool answered = false;
  // Copy: a handler may add or remove components of this object.
  std::vector<Component*> list;
  for (auto& c : components_) list.push_back(c.get());
  for (Component* c : list) {
    if (!c->alive()) continue;
    const MessageInfo* m = c->type().message(name);
    if (!m) continue;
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
    if (!o.active_) return;
    targets.emplace_back(&o);
    for (GameObject* c : o.children_) collect(*c);
  };
  if (alive()) collect(*this);
  bool answered = false, had_error = false;
  for (auto& t : targets)
    if (t && t->active_) answered |= t->deliver(name, arg, had_error);
  if (!answered && receiver == Receiver::kRequired)
    engine_->log().error("message \"" + std::string(name) + "\" to \"" + path() + "\" has no receiver");
  return answered;
}

// ---------------------------------------------------------------------------------------------
// Physics callbacks

void Engine::notify_contact(GameObject& object, const Contact& contact) {
  if (!object.alive() || !object.active_) return;
  std::vector<Component*> list;
  for (auto& c : object.components_) list.push_back(c.get());
  for (Component* c : list)
    if (c->alive() && c->woken_) c->on_contact(contact);
}

void Engine::notify_trigger(GameObject& object, GameObject& other) {
  if (!object.alive() || !object.active_) return;
  Ref<GameObject> other_ref(&other);
  std::vector<Component*> list;
  for (auto& c : object.components_) list.push_back(c.get());
  for (Component* c : list)
    if (c->alive() && c->woken_ && other_ref) c->on_trigger(other);
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::load_scene(std::string_view name) {
  std::string n(name);
  if (!services_.assets || !services_.assets->scene_exists(n)) {
    log_.error("scene \"" + n + "\" does not exist");
    return;
  }
  pending_scene_ = n;
}

bool Engine::build_scene(const std::string& name, std::vector<std::unique_ptr<GameObject>>& made, std::string* error) {
  auto desc = services_.assets->scene(name, error);
  if (!desc) return false;
  SceneBuilder builder(*this, name, desc->file);
  return builder.build(desc->roots, made, error);
}

bool Engine::load_scene_now(std::string_view name, std::string* error) {
  std::string n(name);
  if (!services_.assets->scene_exists(n)) {
    if (error) *error = "scene \"" + n + "\" does not exist";
    return false;
  }
  std::vector<std::unique_ptr<GameObject>> made;
  if (!build_scene(n, made, error)) return false;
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
  join_world(new_roots, true);
  return true;
}

void Engine::perform_scene_load(const std::string& name) {
  std::string error;
  if (!load_scene_now(name, &error)) log_.error(error);
}

std::vector<std::string> Engine::validate_assets() {
  std::vector<std::string> faults;
  for (const std::string& name : services_.assets->template_names()) {
    std::string error;
    auto desc = services_.assets->template_desc(name, &error);
    std::vector<std::unique_ptr<GameObject>> made;
    if (!desc || !SceneBuilder(*this, name, desc->file).build(desc->roots, made, &error)) faults.push_back(error);
    SceneBuilder::discard(made);
  }
  for (const std::string& name : services_.assets->scene_names()) {
    std::vector<std::unique_ptr<GameObject>> made;
    std::string error;
    if (!build_scene(name, made, &error)) faults.push_back(error);
    SceneBuilder::discard(made);
  }
  return faults;
}

// ---------------------------------------------------------------------------------------------
// Events and quitting

void Engine::post(std::function<void()> event) {
  std::lock_guard lock(events_mutex_);
  events_.push_back(std::move(event));
}

void Engine::quit() {
  if (!quit_requested_) trace("quit");
  quit_requested_ = true;
}

void Engine::notify_quit() {
  if (quit_notified_) return;
  quit_notified_ = true;
  for (Component* c : std::vector<Component*>(ordered_))
    if (c->alive() && c->woken_) c->on_quit();
}

// ---------------------------------------------------------------------------------------------
// The frame
//
// Phases, in order:
//   1. time          the clocks advance by this frame's duration (scaled by the time scale)
//   2. input         the input source has filled the frame's input; services see it first
//   3. events        platform events (downloads, bridge events), in arrival order
//   4. start         before-first-frame calls of everything that became active since
//   5. fixed steps   (fixed_step → physics step → contact and trigger callbacks) × n
//   6. start         before-first-frame calls of what the fixed steps made
//   7. update        every frame call
//   8. routines      timed routines whose wait is over, in the order they were started
//   9. late update   after all per-frame updates
//  10. draw          the renderer reads the scene (windowed runs)
//  11. overlay       debug overlay drawing
//  12. end of frame  queued and due destructions, then a pending scene load
void Engine::run_frame(std::int64_t duration_micros) {
  frame_running_ = true;
  if (scene_started_) {
    trace("scene", scene_name_);
    scene_started_ = false;
  }
  phase_time(duration_micros);
  phase_input();
  phase_platform_events();
  phase_start();
  phase_fixed_steps();
  phase_start();
  phase_update();
  phase_routines();
  phase_late_update();
  phase_draw();
  phase_overlay();
  phase_end_of_frame();
  frame_running_ = false;
  frame_start_us_ += duration_micros;
  ++frame_;
}

void Engine::phase_time(std::int64_t duration) {
  unscaled_delta_us_ = duration;
  unscaled_time_us_ = frame_start_us_ + duration;
  double counted = static_cast<double>(std::min(duration, kMaximumDeltaMicros));
  delta_us_ = counted * time_scale_;
  scaled_time_us_ += delta_us_;
  fixed_accumulator_us_ += delta_us_;
}

void Engine::phase_input() {
  for (FrameService* s : std::vector<FrameService*>(frame_services_)) s->after_input();
}

void Engine::phase_platform_events() {
  std::deque<std::function<void()>> due;
  {
    std::lock_guard lock(events_mutex_);
    due.swap(events_);
  }
  for (auto& e : due) e();
}

void Engine::phase_start() {
  while (!start_queue_.empty()) {
    std::vector<Component*> batch;
    batch.swap(start_queue_);
    std::stable_sort(batch.begin(), batch.end(), phase_before);
    // The batch may hold components destroyed since they were queued; those sit in the
    // graveyard until the end of the frame, so reading their flags is safe.
    for (Component* c : batch) {
      c->start_pending_ = false;
      if (!c->alive() || c->started_ || !c->active_and_enabled()) continue;
      c->started_ = true;
      c->start();
    }
  }
}

void Engine::phase_fixed_steps() {
  while (fixed_accumulator_us_ >= kFixedStepMicros) {
    fixed_accumulator_us_ -= kFixedStepMicros;
    for (Component* c : ordered_snapshot()) {
      if (!(c->type().hooks & kHookFixedStep)) continue;
      if (c->alive() && c->started_ && c->active_and_enabled()) c->fixed_step();
    }
    if (physics_) {
      physics_->step(kFixedStepMicros / 1e6);
      physics_->deliver_events();
    }
  }
}

void Engine::phase_update() {
  for (Component* c : ordered_snapshot()) {
    if (!(c->type().hooks & kHookUpdate)) continue;
    if (c->alive() && c->started_ && c->active_and_enabled()) c->update();
  }
}

void Engine::phase_routines() {
  std::size_t n = routines_.size();  // routines started during this phase wait for the next frame
  for (std::size_t i = 0; i < n; ++i) {
    RoutineSlot& s = *routines_[i];
    if (s.finished || s.cancelled || !s.handle || frame_ < s.not_before_frame) continue;
    bool ready = false;
    switch (s.waiting) {
      case WaitRequest::Kind::kSeconds:
        ready = scaled_time_us_ >= s.due_us;
        break;
      case WaitRequest::Kind::kCondition:
        ready = !s.condition || s.condition();
        break;
      default:
        ready = true;
        break;
    }
    if (ready) resume(s);
  }
  std::erase_if(routines_, [](const auto& s) { return s->finished; });
}

void Engine::phase_late_update() {
  for (Component* c : ordered_snapshot()) {
    if (!(c->type().hooks & kHookLateUpdate)) continue;
    if (c->alive() && c->started_ && c->active_and_enabled()) c->late_update();
  }
}

void Engine::phase_draw() {
  for (FrameService* s : std::vector<FrameService*>(frame_services_)) s->draw();
}

void Engine::phase_overlay() {
  for (FrameService* s : std::vector<FrameService*>(frame_services_)) s->begin_overlay();
  for (Component* c : ordered_snapshot()) {
    if (!(c->type().hooks & kHookOverlay)) continue;
    if (c->alive() && c->started_ && c->active_and_enabled()) c->draw_overlay();
  }
  for (FrameService* s : std::vector<FrameService*>(frame_services_)) s->end_overlay();
}

// Destruction and scene loads wait for the end of the frame so that no phase walks an object
// while it is being taken apart, and every component sees the whole frame.
void Engine::phase_end_of_frame() {
  for (auto it = delayed_destroys_.begin(); it != delayed_destroys_.end();) {
    if (!it->object) {
      it = delayed_destroys_.erase(it);
    } else if (scaled_time_us_ >= it->due_us) {
      destroy_queue_.push_back(it->object);
      it = delayed_destroys_.erase(it);
    } else {
      ++it;
    }
  }
  while (!destroy_queue_.empty() || !component_destroy_queue_.empty()) {
    auto objects = std::move(destroy_queue_);
    destroy_queue_.clear();
    for (auto& r : objects)
      if (r) destroy_now(*r);
    auto comps = std::move(component_destroy_queue_);
    component_destroy_queue_.clear();
    for (auto& r : comps)
      if (r) destroy_component_now(*r);
  }
  if (pending_scene_) {
    std::string name = std::move(*pending_scene_);
    pending_scene_.reset();
    perform_scene_load(name);
  }
  // Nothing walks the dead now.
  std::erase_if(start_queue_, [](Component* c) { return !c->alive(); });
  if (!graveyard_.empty() || !component_graveyard_.empty()) {
    std::erase_if(ordered_, [](Component* c) { return !c->alive(); });
    ordered_dirty_ = true;
  }
  graveyard_.clear();
  component_graveyard_.clear();
  for (FrameService* s : std::vector<FrameService*>(frame_services_)) s->end_frame();
}

}  // namespace flick
