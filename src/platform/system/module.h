// module.h — a backend built as a loadable module (a shared library beside the game), opened the
// first time a run needs it, so that runs which never need it map none of its libraries: the
// window, GPU, audio and text backends for headless runs, the HTTP client for runs that download
// nothing.
//
// A module named NAME is the file libflick_NAME.so. It is looked for, in this order, in the folder
// named by the environment variable FLICK_MODULE_DIR, in the folder of the running executable, and
// in ../lib/flickgame beside that folder (an installed game). The module finds the platform's
// symbols in the executable, which exports them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace flick {

class Module {
 public:
  ~Module();
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  // Opens the module, or nullptr with an error naming every place looked at. A module opened
  // once stays loaded for the rest of the process; opening it again returns the same one.
  static Module* open(std::string_view name, std::string* error);

  // The address of an exported (extern "C") symbol, or nullptr.
  void* symbol(const char* name) const;
  template <class Fn>
  Fn* function(const char* name) const {
    return reinterpret_cast<Fn*>(symbol(name));
  }
  const std::string& path() const { return path_; }

 private:
  Module(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  std::string path_;
};

}  // namespace flick
