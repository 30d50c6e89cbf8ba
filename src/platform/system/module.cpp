/*
 * Finds a shared library by name, loads it and keeps it in a process-wide table, so a repeated
 * request is a map lookup. Module::open() tries its folders in order, stops at the first file that
 * loads, and gathers the reason for each failure into one message. symbol() resolves names against
 * the stored handle without taking the lock.
 */
#include "platform/system/module.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <vector>

namespace flick {

namespace {

std::string executable_folder() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  // readlink() writes no terminating zero, so the string is built from the returned length.
  if (n <= 0) return {};
  std::string path(buf.data(), static_cast<std::size_t>(n));
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::mutex& modules_mutex() {
  static std::mutex m;
  return m;
}

std::map<std::string, std::unique_ptr<Module>, std::less<>>& open_modules() {
  static auto* modules = new std::map<std::string, std::unique_ptr<Module>, std::less<>>();
  return *modules;  // never destroyed: code of a module may run until the process ends
}

}  // namespace

Module::~Module() = default;  // modules are never closed: see open_modules()

Module* Module::open(std::string_view name, std::string* error) {
  // Held across dlopen() too, so two threads asking for one name load it once. Code run by that
  // load must not call open(), as the mutex is not recursive.
  std::lock_guard lock(modules_mutex());
  auto& modules = open_modules();
  if (auto it = modules.find(name); it != modules.end()) return it->second.get();

  std::string file = "libflick_" + std::string(name) + ".so";
  std::vector<std::string> folders;
  if (const char* dir = std::getenv("FLICK_MODULE_DIR"); dir && *dir) folders.emplace_back(dir);
  std::string exe = executable_folder();
  if (!exe.empty()) {
    folders.push_back(exe);
    folders.push_back(exe + "/../lib/flickgame");
  }
  std::string tried;
  for (const std::string& folder : folders) {
    std::string path = folder + "/" + file;
    if (::access(path.c_str(), F_OK) != 0) {
      tried += (tried.empty() ? "" : ", ") + path + " (absent)";
      continue;
    }
    // RTLD_NOW makes an unresolved function fail here, with a reason, rather than at its first
    // call; RTLD_LOCAL keeps the module's symbols out of libraries loaded later.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
      const char* why = ::dlerror();
      tried += (tried.empty() ? "" : ", ") + path + " (" + (why ? why : "cannot be loaded") + ")";
      continue;
    }
    auto* module = new Module(handle, path);
    modules.emplace(std::string(name), std::unique_ptr<Module>(module));
    return module;
  }
  if (error) *error = "module " + std::string(name) + " not found: " + (tried.empty() ? "no folder to look in" : tried);
  return nullptr;
}

void* Module::symbol(const char* name) const { return ::dlsym(handle_, name); }

}  // namespace flick
