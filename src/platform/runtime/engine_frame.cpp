// engine_frame.cpp — the frame, written once, phase by phase.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/runtime/engine.h"
#include "platform/runtime/engine_internal.h"
#include "platform/runtime/physics_world.h"

namespace flick {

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
//   8. routines      timed routines whose wait is over, in the order they were started (the
//                    children a routine awaits at its turn; see routine.h)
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
  for (FrameService* s : frame_services_walk()) s->after_input();
}

void Engine::phase_platform_events() {
  {
    std::lock_guard lock(events_mutex_);
    if (events_.empty()) return;
  }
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
    for (Component* c : phase_components(kHookFixedStep)) {
      if (!(c->type().hooks & kHookFixedStep)) continue;
      if (c->alive() && c->started_ && c->active_and_enabled()) c->fixed_step();
    }
    if (PhysicsWorld* world = physics()) {
      world->step(kFixedStepMicros / 1e6);
      world->deliver_events();
    }
  }
}

void Engine::phase_update() {
  for (Component* c : phase_components(kHookUpdate)) {
    if (!(c->type().hooks & kHookUpdate)) continue;
    if (c->alive() && c->started_ && c->active_and_enabled()) c->update();
  }
}

void Engine::phase_routines() {
  std::size_t n = routines_.size();  // routines started during this phase wait for the next frame
  for (std::size_t i = 0; i < n; ++i) {
    RoutineSlot& s = *routines_[i];
    if (!s.finished) advance(s, false);  // tests its wait, resumes it when it is over
  }
  std::erase_if(routines_, [](const auto& s) { return s->finished; });
}

void Engine::phase_late_update() {
  for (Component* c : phase_components(kHookLateUpdate)) {
    if (!(c->type().hooks & kHookLateUpdate)) continue;
    if (c->alive() && c->started_ && c->active_and_enabled()) c->late_update();
  }
}

void Engine::phase_draw() {
  for (FrameService* s : frame_services_walk()) s->draw();
}

void Engine::phase_overlay() {
  for (FrameService* s : frame_services_walk()) s->begin_overlay();
  for (Component* c : phase_components(kHookOverlay)) {
    if (!(c->type().hooks & kHookOverlay)) continue;
    if (c->alive() && c->started_ && c->active_and_enabled()) c->draw_overlay();
  }
  for (FrameService* s : frame_services_walk()) s->end_overlay();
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
  for (FrameService* s : frame_services_walk()) s->end_frame();
}

}  // namespace flick
