// static_modules.h — modules linked into the executable, for a build that loads no shared
// libraries (WebAssembly). Module::open finds a module by name in a table that the module's own
// files fill from a static initialiser:
//
//   const bool kRegistered = register_static_module("curl", {{"flick_make_http_transport", &make}});
//
// A module registered with a reason it cannot work here (`unavailable`) fails to open with that
// reason, as a shared library that cannot be loaded does.
#pragma once

#include <string>
#include <vector>

namespace flick {

struct StaticSymbol {
  std::string name;
  void* address = nullptr;
};

// Returns true, so that it can initialise a namespace-scope constant.
bool register_static_module(const std::string& name, std::vector<StaticSymbol> symbols,
                            const std::string& unavailable = {});

}  // namespace flick
