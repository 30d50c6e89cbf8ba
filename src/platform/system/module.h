// module.h — a backend built as a loadable module (a shared library beside the game), opened the
// first time a run needs it, so that runs which never need it map none of its libraries: the
// window, GPU, audio and text backends ("window") for headless runs, the HTTP client ("curl") for
// runs that download nothing, the font lookup ("fontconfig") for runs that draw no text and the
// image decoder ("png") for runs that decode no picture.
//
// A module named NAME is the file libflick_NAME.so. It is looked for, in this order, in the folder
// named by the environment variable FLICK_MODULE_DIR, in the folder of the running executable, and
// in ../lib/flickgame beside that folder (an installed game). The module finds the platform's
// symbols in the executable, which exports them. A build that loads no shared libraries
// (WebAssembly) links the modules in instead: backends/static_modules/ is this class's other form.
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

  // Opens the module and makes the object its entry point `entry` (extern "C" T* entry(int abi))
  // returns for `abi`; nullptr with the error when the module cannot be opened, has no such entry
  // point, or was built for another version of the game (the entry point returns nullptr).
  template <class T>
  static std::unique_ptr<T> make(std::string_view name, const char* entry, int abi, std::string* error) {
    Module* module = open(name, error);
    if (!module) return nullptr;
    auto* maker = module->function<T*(int)>(entry);
    if (!maker) {
      if (error) *error = module->path() + ": no entry point " + entry;
      return nullptr;
    }
    std::unique_ptr<T> made(maker(abi));
    if (!made && error) *error = module->path() + ": built for another version of the game";
    return made;
  }

 private:
  Module(void* handle, std::string path) : handle_(handle), path_(std::move(path)) {}
  void* handle_;
  std::string path_;
};

}  // namespace flick
