#include "platform/runtime/component.h"

#include "platform/runtime/engine.h"

namespace flick {

Engine& Component::engine() const { return object_->engine(); }

bool Component::active_and_enabled() const { return enabled_ && object_ && object_->active(); }

void Component::debug_log(std::string_view text) const { engine().log().info(text); }

void Component::report_error(std::string_view text) const {
  engine().log().error("\"" + object_->path() + "\" (" + type_->name + "): " + std::string(text));
}

// The empty versions clear their bit so that types that do not override them are skipped.
void Component::fixed_step() { type_->hooks &= ~kHookFixedStep; }
void Component::update() { type_->hooks &= ~kHookUpdate; }
void Component::late_update() { type_->hooks &= ~kHookLateUpdate; }
void Component::draw_overlay() { type_->hooks &= ~kHookOverlay; }
void Component::on_contact(const Contact&) {}
void Component::on_trigger(GameObject&) {}

}  // namespace flick
