// engine.cpp — the engine itself: its making and teardown, services, tracing, platform events
// and quitting. Objects, routines, scenes and the frame each have their own engine_*.cpp.
#include "platform/runtime/engine.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/link_opener.h"
#include "platform/physics.h"
#include "platform/runtime/engine_internal.h"

namespace flick {

namespace {
// Live engines in the order they were made; the last one is the current engine.
std::vector<Engine*>& live_engines() {
  static std::vector<Engine*> engines;
  return engines;
}
}  // namespace

Engine::Engine(EngineServices services) : services_(services) { live_engines().push_back(this); }

Engine* Engine::current() { return live_engines().empty() ? nullptr : live_engines().back(); }

Engine::~Engine() {
  std::erase(live_engines(), this);
  // Tear the world down without calling into components: routines first (their frames may hold
  // references into components), then the objects.
  for (auto& slot : routines_)
    if (slot->handle) slot->handle.destroy();
  routines_.clear();
  for (auto& o : objects_)
    if (o) {
      for (auto& c : o->components_) c->lifetime_.end();
      o->lifetime_.end();
    }
}

void Engine::remove_frame_service(FrameService* service) { std::erase(frame_services_, service); }

void Engine::trace(std::string_view event, std::string_view args) {
  if (trace_) trace_->event(event, args);
}

void Engine::open_url(std::string_view url) {
  LinkDecision d = check_link(url, services_.settings ? services_.settings->get("store_web_base") : std::string());
  if (!d.accepted) {
    std::string shown = trace_safe(url.substr(0, kRefusedLinkShown));
    trace("url_refused", d.reason + " " + shown);
    log_.error("open_url: refused (" + d.reason + "): " + shown);
    return;
  }
  trace("url", d.address);
  std::string error;
  if (auto* handler = service<SystemLinkHandler>(); handler && !handler->open(d.address, &error))
    log_.error("open_url: " + error);
}

void Engine::add_snapshot_section(std::string name, std::function<void(Json&)> write) {
  snapshot_sections_.emplace_back(std::move(name), std::move(write));
}

// ---------------------------------------------------------------------------------------------
// Events and quitting

void Engine::post(std::function<void()> event) {
  std::lock_guard lock(events_mutex_);
  events_.push_back(std::move(event));
}

void Engine::quit() {
  if (!quit_requested_) trace("quit");
  quit_requested_ = true;
}

void Engine::notify_quit() {
  if (quit_notified_) return;
  quit_notified_ = true;
  for (Component* c : std::vector<Component*>(ordered_))
    if (c->alive() && c->woken_) c->on_quit();
}

}  // namespace flick
