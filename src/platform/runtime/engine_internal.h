// engine_internal.h — what the engine's own source files share and nothing else includes:
// the phase order of components and the bookkeeping of one timed routine.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/runtime/engine.h"

namespace flick {

// Phase order: the type's execution order, then creation order.
inline bool phase_before(const Component* a, const Component* b) {
  int oa = a->type().execution_order, ob = b->type().execution_order;
  if (oa != ob) return oa < ob;
  return a->creation_order() < b->creation_order();
}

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

}  // namespace flick
