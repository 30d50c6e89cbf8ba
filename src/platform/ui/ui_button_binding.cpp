/*
 * Compares each event of the control with the one configured trigger and sends the message on a
 * match. became_active() and on_select() both go through on_hover(), so the hover rules stay in
 * one place. send() settles the target first and then asks the derived binding's argument() for a
 * fresh value each time.
 */
#include "platform/ui/ui_button_binding.h"

#include "platform/runtime/engine.h"
#include "platform/ui/ui_event_system.h"

namespace flick {

void UIButtonBinding::became_active() {
  // started_ is set in start(), so an activation before that returns without asking the event
  // system.
  if (!started_) return;
  auto* events = engine().service<UIEventSystem>();
  on_hover(events && events->is_highlighted(game_object()) ? 1 : 0);
}

void UIButtonBinding::on_hover(int over) {
  if (!enabled()) return;
  if ((over && trigger == Trigger::kOnMouseOver) || (!over && trigger == Trigger::kOnMouseOut)) send();
}

void UIButtonBinding::on_press(int pressed) {
  if (!enabled()) return;
  if ((pressed && trigger == Trigger::kOnPress) || (!pressed && trigger == Trigger::kOnRelease)) send();
}

void UIButtonBinding::on_select(int selected) {
  if (!enabled()) return;
  auto* events = engine().service<UIEventSystem>();
  bool controller = events && events->scheme() == InputScheme::kController;
  if (!selected || controller) on_hover(selected);
}

void UIButtonBinding::on_click() {
  if (enabled() && trigger == Trigger::kOnClick) send();
}

void UIButtonBinding::on_double_click() {
  if (enabled() && trigger == Trigger::kOnDoubleClick) send();
}

void UIButtonBinding::send() {
  if (functionName.empty()) return;
  if (!target) target = &game_object();
  MessageArg arg = argument();
  if (includeChildren)
    target->broadcast_message(functionName, arg, receiver_);
  else
    target->send_message(functionName, arg, receiver_);
}

}  // namespace flick
