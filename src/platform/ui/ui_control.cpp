#include "platform/ui/ui_control.h"

#include <cmath>

#include "platform/runtime/engine.h"
#include "platform/ui/ui_event_system.h"

namespace flick {

UIWidget* UIControl::widget() const { return game_object().get_component<UIWidget>(); }

bool UIControl::hittable() const {
  if (!alive() || !active_and_enabled()) return false;
  UIWidget* w = widget();
  return w && w->visible();
}

UIRect UIControl::hit_rect() const {
  UIWidget* w = widget();
  return w ? w->rect() : UIRect{};
}

int UIControl::depth() const {
  UIWidget* w = widget();
  return w ? w->depth : 0;
}

void UIControl::wake() {
  if (auto* events = engine().service<UIEventSystem>()) events->add_control(*this);
}

void UIControl::start() {
  started_ = true;
  if (!widget()) report_error("no widget to take its hit area from; it cannot be hit");
}

void UIControl::became_active() {
  // Shown now, first drawn in the next frame: that frame's start is where the guard counts from.
  shown_at_us_ = std::llround(engine().unscaled_time() * 1e6);
  // A control's first showing comes before its first frame; the pointer's own hover reaches it
  // in the next input phase. Later showings are settled at once.
  auto* events = engine().service<UIEventSystem>();
  if (!events) return;
  if (started_)
    events->control_shown(*this);
  else
    events->control_added();
}

void UIControl::became_inactive() {
  if (auto* events = engine().service<UIEventSystem>()) events->control_hidden(*this);
}

FLICK_COMPONENT(UIControl)

}  // namespace flick
