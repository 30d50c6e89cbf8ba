// trace.h — a machine-readable record of what happened in which frame: one event per line,
// "FRAME TIME EVENT ARGS". Tools and scenario tests read it.
#pragma once

#include <string>
#include <string_view>

#include "platform/core/log.h"

namespace flick {

// Text from outside the game (an address a server sent) as one trace argument: control bytes
// are written as \xNN, so the event stays on its line.
inline std::string trace_safe(std::string_view text) { return one_line(text, Escapes::kHex); }

class Trace {
 public:
  virtual ~Trace() = default;
  virtual void event(std::string_view name, std::string_view args) = 0;
};

}  // namespace flick
