/*
 * Connects a component to the engine that runs it. Routine, logging and enabling calls go through
 * the owning object to the engine, while the registered type supplies the error name, the routine
 * table and the hook bits. The object and type pointers therefore have to be set before routines
 * are started or errors reported.
 */
#include "platform/runtime/component.h"

#include "platform/runtime/engine.h"

namespace flick {

Engine& Component::engine() const { return object_->engine(); }

void Component::set_type(const TypeInfo& type) {
  type_ = &type;
  type_tag_ = type.tag;
}

// Tags count from 1, so the extra entry lets a tag index the table directly: with 3 types the size
// is 4. The array starts zeroed, which is kUnknown.
TypeKinship::TypeKinship()
    : size_(Registry::instance().count() + 1), verdicts_(std::make_unique<std::atomic<std::uint8_t>[]>(size_)) {}

bool Component::active_and_enabled() const { return enabled_ && object_ && object_->active(); }

void Component::debug_log(std::string_view text) const { engine().log().info(text); }

void Component::report_error(std::string_view text) const {
  engine().log().error("\"" + object_->path() + "\" (" + type_->name + "): " + std::string(text));
}

// The empty versions clear their bit so that types that do not override them are skipped.
void Component::fixed_step() { type_->hooks &= ~kHookFixedStep; }
// The bit belongs to the type, so an override that called this base version would switch updates
// off for every component of its type.
void Component::update() { type_->hooks &= ~kHookUpdate; }
void Component::late_update() { type_->hooks &= ~kHookLateUpdate; }
void Component::draw_overlay() { type_->hooks &= ~kHookOverlay; }
void Component::on_contact(const Contact&) {}
void Component::on_trigger(GameObject&) {}

// ---- enabling and routines ----

void Component::set_enabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  // Outside the world only the flag changes, and the engine is not told.
  if (object_ && object_->in_world_ && alive()) engine().component_enabled_changed(*this);
}

void Component::start_routine(Routine routine) { engine().start_routine(*this, std::move(routine)); }

bool Component::start_routine(std::string_view name, const MessageArg& arg) {
  const RoutineInfo* info = type_->routine(name);
  if (!info) {
    report_error("has no routine \"" + std::string(name) + "\"");
    return false;
  }
  // A routine that takes no argument starts whatever is passed.
  if (info->param != ArgKind::kNone && arg_kind(arg) != info->param) {
    report_error("routine \"" + std::string(name) + "\" needs " + arg_kind_name(info->param) + ", got " +
                 arg_kind_name(arg_kind(arg)));
    return false;
  }
  engine().start_routine(*this, info->make(*this, arg), info->name);
  return true;
}

void Component::stop_routine(std::string_view name) {
  const RoutineInfo* info = type_->routine(name);
  if (!info) {
    report_error("has no routine \"" + std::string(name) + "\"");
    return;
  }
  engine().stop_routines(*this, info->name);
}

void Component::stop_all_routines() { engine().stop_routines(*this); }
}  // namespace flick
