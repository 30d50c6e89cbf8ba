// trace.h — a machine-readable record of what happened in which frame: one event per line,
// "FRAME TIME EVENT ARGS". Tools and scenario tests read it.
#pragma once

#include <string_view>

namespace flick {

class Trace {
 public:
  virtual ~Trace() = default;
  virtual void event(std::string_view name, std::string_view args) = 0;
};

}  // namespace flick
