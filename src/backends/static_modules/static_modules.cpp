// The static form of platform/system/module.h: every module is a table of the symbols it exports.
#include "backends/static_modules/static_modules.h"

#include <map>
#include <memory>
#include <mutex>

#include "platform/system/module.h"

namespace flick {

namespace {

struct StaticModule {
  std::vector<StaticSymbol> symbols;
  std::string unavailable;
};

// Made on first use, so that registrations from any file's static initialisers find it; never
// destroyed, like the modules of the shared-library form.
std::map<std::string, StaticModule, std::less<>>& table() {
  static auto* modules = new std::map<std::string, StaticModule, std::less<>>();
  return *modules;
}

std::map<std::string, std::unique_ptr<Module>, std::less<>>& open_modules() {
  static auto* modules = new std::map<std::string, std::unique_ptr<Module>, std::less<>>();
  return *modules;
}

std::mutex& modules_mutex() {
  static std::mutex m;
  return m;
}

}  // namespace

bool register_static_module(const std::string& name, std::vector<StaticSymbol> symbols,
                            const std::string& unavailable) {
  std::lock_guard lock(modules_mutex());
  table()[name] = StaticModule{std::move(symbols), unavailable};
  return true;
}

Module::~Module() = default;

Module* Module::open(std::string_view name, std::string* error) {
  std::lock_guard lock(modules_mutex());
  auto& opened = open_modules();
  if (auto it = opened.find(name); it != opened.end()) return it->second.get();
  auto& modules = table();
  auto it = modules.find(name);
  if (it == modules.end() || !it->second.unavailable.empty()) {
    if (error) {
      std::string why = it != modules.end() ? it->second.unavailable : "it is not linked into this build";
      *error = "module " + std::string(name) + " not found: " + why;
    }
    return nullptr;
  }
  auto* module = new Module(&it->second, "(linked in) " + std::string(name));
  opened.emplace(std::string(name), std::unique_ptr<Module>(module));
  return module;
}

void* Module::symbol(const char* name) const {
  for (const StaticSymbol& s : static_cast<const StaticModule*>(handle_)->symbols)
    if (s.name == name) return s.address;
  return nullptr;
}

}  // namespace flick
