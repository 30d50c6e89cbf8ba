// engine_routines.cpp — timed routines: starting, resuming in start order, arming waits, ending.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/runtime/engine.h"
#include "platform/runtime/engine_internal.h"

namespace flick {

// ---------------------------------------------------------------------------------------------
// Routines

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

}  // namespace flick
