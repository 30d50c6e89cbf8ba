// engine_routines.cpp — timed routines: starting, testing waits and resuming in start order,
// children driven by their parents, ending.
#include <algorithm>
#include <cassert>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/runtime/engine.h"
#include "platform/runtime/engine_internal.h"

namespace flick {

// ---------------------------------------------------------------------------------------------
// One routine, started or awaited as a child

namespace detail {

double RoutineAccess::scaled_now_us(const Engine& engine) { return engine.scaled_time_us_; }

// Runs the routine up to its next wait and records when that wait may first be tested.
void RoutineAccess::run(RoutineHandle h) {
  RoutinePromise& p = h.promise();
  p.wait_ = WaitKind::kNone;
  p.poller_ = nullptr;
  h.resume();  // an exception leaving the routine is kept in its promise and it is done
  if (h.done()) return;
  const Engine& e = *p.context_.engine;
  // Every wait ends in a later frame than the one it began in (a wait begun between frames ends
  // in the next frame to run).
  p.not_before_frame_ = RoutineAccess::first_frame(e);
  if (p.wait_ == WaitKind::kSeconds) p.due_us_ = e.scaled_time_us_ + std::round(p.due_us_ * 1e6);
}

std::uint64_t RoutineAccess::first_frame(const Engine& e) { return e.frame_running_ ? e.frame_ + 1 : e.frame_; }

bool RoutineAccess::start(RoutineHandle h, const RoutineContext& context) {
  RoutinePromise& p = h.promise();
  p.context_ = context;
  if (context.root->ended || p.owner_gone()) return false;
  run(h);
  return h.done() || p.owner_gone();
}

bool RoutineAccess::step(RoutineHandle h) {
  RoutinePromise& p = h.promise();
  if (p.context_.root->ended) return false;
  if (p.owner_gone()) return true;
  const Engine& e = *p.context_.engine;
  if (e.frame_ < p.not_before_frame_) return false;
  bool over = true;
  switch (p.wait_) {
    case WaitKind::kSeconds:
      over = e.scaled_time_us_ >= p.due_us_;
      break;
    case WaitKind::kPoll:
      try {
        over = p.poller_->poll();
      } catch (...) {
        p.error_ = std::current_exception();
        return true;
      }
      break;
    default:
      break;
  }
  if (!over || p.context_.root->ended) return false;  // a child polled may have ended the routine
  run(h);
  return h.done() || p.owner_gone();
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Routines started on components

void Engine::start_routine(Component& owner, Routine routine, std::string_view name) {
  if (!routine) return;
  if (!owner.alive() || !owner.game_object().active_) {
    log_.error("cannot start a routine on \"" + owner.game_object().path() + "\" (" + owner.type().name +
               "): the object is inactive or destroyed");
    return;
  }
  auto slot = std::make_unique<RoutineSlot>();
  slot->owner = &owner;
  slot->name = name;
  slot->handle = routine.release();
  RoutineSlot& s = *slot;
  routines_.push_back(std::move(slot));
  advance(s, true);  // a started routine runs at once up to its first wait
}

void Engine::advance(RoutineSlot& s, bool first) {
  s.running = true;
  bool finished =
      first ? detail::RoutineAccess::start(s.handle, {this, &s.root}) : detail::RoutineAccess::step(s.handle);
  s.running = false;
  if (auto error = s.handle.promise().take_error()) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      log_.error("a routine of \"" + s.owner->game_object().path() + "\" failed: " + e.what());
    } catch (...) {
      log_.error("a routine of \"" + s.owner->game_object().path() + "\" failed");
    }
    finished = true;
  }
  if (finished || s.root.ended) end_routine(s);
}

void Engine::end_routine(RoutineSlot& s) {
  s.root.ended = true;
  if (s.running || s.finished) return;  // a running routine ends when its step returns
  s.finished = true;
  // Destroying the frame destroys the children it awaits and whatever it holds.
  if (auto h = std::exchange(s.handle, {})) h.destroy();
}

std::size_t Engine::routine_count() const {
  return static_cast<std::size_t>(
      std::count_if(routines_.begin(), routines_.end(), [](const auto& s) { return !s->finished; }));
}

void Engine::stop_routines(Component& owner) {
  // By index: destroying a frame runs destructors that may start routines.
  for (std::size_t i = 0; i < routines_.size(); ++i)
    if (routines_[i]->owner == &owner) end_routine(*routines_[i]);
}

void Engine::stop_routines(Component& owner, std::string_view name) {
  for (std::size_t i = 0; i < routines_.size(); ++i)
    if (routines_[i]->owner == &owner && routines_[i]->name == name) end_routine(*routines_[i]);
}

}  // namespace flick
