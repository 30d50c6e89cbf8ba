/*
 * Turns a control's messages into a named call on a target object. The handlers registered in
 * describe() compare the incoming event with the single authored trigger, and a match goes to
 * send(), which picks the receiver and passes this object as the sender. Activation and selection
 * are routed through on_hover, so they can fire only the two hover triggers.
 */
#include "platform/ui/ui_button_message.h"

#include "platform/runtime/engine.h"
#include "platform/ui/ui_event_system.h"

namespace flick {

void UIButtonMessage::describe(Describe<UIButtonMessage>& d) {
  d.field("target", &UIButtonMessage::target)
      .field("functionName", &UIButtonMessage::functionName)
      .field("trigger", &UIButtonMessage::trigger)
      .field("includeChildren", &UIButtonMessage::includeChildren)
      .internal("started", &UIButtonMessage::started_);
  // These names must match the messages the event system sends, or the handlers are not reached.
  d.message("OnHover", &UIButtonMessage::on_hover)
      .message("OnPress", &UIButtonMessage::on_press)
      .message("OnSelect", &UIButtonMessage::on_select)
      .message("OnClick", &UIButtonMessage::on_click)
      .message("OnDoubleClick", &UIButtonMessage::on_double_click);
}

void UIButtonMessage::became_active() {
  if (!started_) return;
  auto* events = engine().service<UIEventSystem>();
  // Without an event system the control counts as not highlighted, which fires an OnMouseOut
  // trigger.
  on_hover(events && events->is_highlighted(game_object()) ? 1 : 0);
}

void UIButtonMessage::on_hover(int over) {
  if (!enabled()) return;
  if ((over && trigger == Trigger::OnMouseOver) || (!over && trigger == Trigger::OnMouseOut)) send();
}

void UIButtonMessage::on_press(int pressed) {
  if (!enabled()) return;
  if ((pressed && trigger == Trigger::OnPress) || (!pressed && trigger == Trigger::OnRelease)) send();
}

void UIButtonMessage::on_select(int selected) {
  if (!enabled()) return;
  auto* events = engine().service<UIEventSystem>();
  bool controller = events && events->scheme() == InputScheme::kController;
  // Outside the controller scheme, selecting does nothing here, yet deselecting still fires an
  // OnMouseOut trigger.
  if (!selected || controller) on_hover(selected);
}

void UIButtonMessage::on_click() {
  if (enabled() && trigger == Trigger::OnClick) send();
}

void UIButtonMessage::on_double_click() {
  if (enabled() && trigger == Trigger::OnDoubleClick) send();
}

void UIButtonMessage::send() {
  if (functionName.empty()) return;
  // The default is written into the field, so target reads as this object from then on.
  if (!target) target = &game_object();
  MessageArg sender = Ref<GameObject>(&game_object());
  if (includeChildren)
    target->broadcast_message(functionName, sender, Receiver::kRequired);
  else
    target->send_message(functionName, sender, Receiver::kRequired);
}

FLICK_COMPONENT(UIButtonMessage)

}  // namespace flick
