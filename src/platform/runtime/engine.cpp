// engine.cpp — the engine itself: its making and teardown, services, tracing, platform events
// and quitting. Objects, routines, scenes and the frame each have their own engine_*.cpp.
#include "platform/runtime/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/runtime/debug_gui.h"
#include "platform/runtime/engine_internal.h"
#include "platform/runtime/link_opener.h"
#include "platform/runtime/physics_world.h"
#include "platform/runtime/scene_builder.h"

namespace flick {

namespace {
// Live engines in the order they were made; the last one is the current engine.
std::vector<Engine*>& live_engines() {
  static std::vector<Engine*> engines;
  return engines;
}
}  // namespace

Engine::Engine() {
  // Ids start at 1, so a stored 0 matches no engine.
  static std::uint64_t last_run_id = 0;
  run_id_ = ++last_run_id;
  live_engines().push_back(this);
}

Engine* Engine::current() { return live_engines().empty() ? nullptr : live_engines().back(); }

Engine::~Engine() {
  // Removed by value because engines may end in any order: with A then B alive, ending A leaves B
  // current.
  std::erase(live_engines(), this);
  // Tear the world down without calling into components: routines first (their frames may hold
  // references into components), then the objects.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    routines_[i]->root.ended = true;
    // The slot's handle is emptied before the frame is destroyed, so destructors running inside
    // that frame find no handle to a dying routine.
    if (auto h = std::exchange(routines_[i]->handle, {})) h.destroy();
  }
  routines_.clear();
  // A scene made by check_scene but never loaded is still held outside the world and has to be
  // discarded separately.
  SceneBuilder::discard(checked_);
  for (auto& o : objects_)
    if (o) {
      // All lifetimes end in this pass, before the members free the first object, so a destructor
      // that tests a reference to another object finds it absent.
      for (auto& c : o->components_) c->lifetime_.end();
      o->lifetime_.end();
    }
}

// ---------------------------------------------------------------------------------------------
// Services

namespace detail {

std::size_t service_index(std::type_index type) {
  static std::mutex mutex;
  static std::map<std::type_index, std::size_t> indices;
  std::lock_guard lock(mutex);
  // For a known type emplace inserts nothing and returns the existing number. A new type gets the
  // size before insertion, hence 0, 1, 2 and so on.
  return indices.emplace(type, indices.size()).first->second;
}

}  // namespace detail

void Engine::install(std::size_t index, ServiceSlot slot, FrameService* frame_part) {
  if (index >= services_.size()) services_.resize(index + 1);
  // Read before the slot is overwritten, since it decides below whether the old service leaves the
  // frame.
  const void* before = services_[index].identity;
  services_[index] = slot.as_type ? slot : ServiceSlot{};
  // An object installed under two types joins the frame list once.
  if (frame_part && std::find(frame_services_.begin(), frame_services_.end(), frame_part) == frame_services_.end()) {
    frame_services_.push_back(frame_part);
    frame_services_changed_ = true;
  }
  // If X fills types A and B, replacing it under A keeps X in the frame because B still holds it;
  // replacing it under B as well removes it.
  if (!before || before == slot.identity) return;
  // The service that was replaced leaves the frame once no type holds it any more.
  for (const ServiceSlot& s : services_)
    if (s.identity == before) return;
  // The cast to void yields the address of the whole object, which is what identity holds; the
  // FrameService part may lie at another address. It reads each listed object, so a service must
  // still be alive while it is being replaced.
  std::erase_if(frame_services_, [before](FrameService* f) { return dynamic_cast<const void*>(f) == before; });
  frame_services_changed_ = true;
}

const std::vector<FrameService*>& Engine::frame_services_walk() {
  if (frame_services_changed_) {
    // Phases walk this copy, so a service installed or removed during a walk does not disturb the
    // list being iterated.
    frame_services_walk_ = frame_services_;
    frame_services_changed_ = false;
  }
  return frame_services_walk_;
}

DebugGui* Engine::debug_gui() const { return service<DebugGui>(); }

PhysicsWorld* Engine::physics() const { return service<PhysicsWorld>(); }

void Engine::missing_core(const char* what) {
  std::fprintf(stderr, "engine: this run was given no %s service\n", what);
  std::abort();
}

void Engine::report_missing(std::type_index type, std::string_view who, std::string_view what) {
  // Remembered by type alone, so a second component asking for the same service adds no line.
  if (std::find(reported_missing_.begin(), reported_missing_.end(), type) != reported_missing_.end()) return;
  reported_missing_.push_back(type);
  log_.error(std::string(who) + ": this run has no " + std::string(what));
}

void Engine::trace(std::string_view event, std::string_view args) {
  if (trace_) trace_->event(event, args);
}

void Engine::open_url(std::string_view url) {
  LinkDecision d = check_link(url, service<Settings>() ? service<Settings>()->get("store_web_base") : std::string());
  if (!d.accepted) {
    std::string shown = trace_safe(url.substr(0, kRefusedLinkShown));
    trace("url_refused", d.reason + " " + shown);
    log_.error("open_url: refused (" + d.reason + "): " + shown);
    return;
  }
  // After an address opens at 5,000,000, one at 5,999,999 is refused and one at 6,000,000 passes.
  // The initial value of minus one interval lets an address open at time 0.
  if (frame_start_us_ - last_link_us_ < kLinkIntervalMicros) {
    std::string shown = trace_safe(url.substr(0, kRefusedLinkShown));
    trace("url_refused", "repeat " + shown);
    log_.info("open_url: an address opened less than a second ago: " + shown + " is not opened");
    return;
  }
  // Set only for accepted addresses, so refused repeats do not extend the wait. It is set before
  // the handler runs, so a failed opening counts too.
  last_link_us_ = frame_start_us_;
  trace("url", d.address);
  std::string error;
  if (auto* handler = service<SystemLinkHandler>(); handler && !handler->open(d.address, &error))
    log_.error("open_url: " + error);
}

void Engine::add_snapshot_section(std::string name, std::function<void(Json&)> write) {
  snapshot_sections_.emplace_back(std::move(name), std::move(write));
}

// ---------------------------------------------------------------------------------------------
// Events and quitting

void Engine::post(std::function<void()> event) {
  std::lock_guard lock(events_mutex_);
  events_.push_back(std::move(event));
}

void Engine::quit() {
  // Repeated requests leave a single trace event.
  if (!quit_requested_) trace("quit");
  quit_requested_ = true;
}

void Engine::notify_quit() {
  if (quit_notified_) return;
  // Set before the calls so that an on_quit that leads back here does not start a second round.
  quit_notified_ = true;
  // Walks a copy because on_quit may change the ordered list; the alive test skips components
  // destroyed by an earlier on_quit, and those never woken are not told.
  for (Component* c : std::vector<Component*>(ordered_))
    if (c->alive() && c->woken_) c->on_quit();
}

}  // namespace flick
