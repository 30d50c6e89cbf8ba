// snapshot.h — the state of the running game as JSON: scene, clocks, every live object with its
// components' registered fields, the class-wide fields and the preference entries.
#pragma once

#include <string>

namespace flick {

class Engine;

// The snapshot as compact JSON text (two-space indented when `pretty`).
std::string make_snapshot(Engine& engine, bool pretty = true);

}  // namespace flick
