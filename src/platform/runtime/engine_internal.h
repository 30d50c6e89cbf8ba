// engine_internal.h — what the engine's own source files share and nothing else includes:
// the phase order of components and the bookkeeping of one timed routine.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/runtime/engine.h"

namespace flick {

// Phase order: the type's execution order, then creation order.
inline bool phase_before(const Component* a, const Component* b) {
  int oa = a->type().execution_order, ob = b->type().execution_order;
  if (oa != ob) return oa < ob;
  return a->creation_order() < b->creation_order();
}

// A routine started on a component. What it waits for is kept in its promise; the children it
// awaits live in its coroutine frame and share its root.
struct Engine::RoutineSlot {
  Component* owner = nullptr;
  Routine::Handle handle;  // empty once finished
  std::string_view name;   // the registered routine's name (owned by the registry), or empty
  detail::RoutineRoot root;
  bool running = false;  // being tested or resumed: ending it waits until that returns
  bool finished = false;
};

}  // namespace flick
