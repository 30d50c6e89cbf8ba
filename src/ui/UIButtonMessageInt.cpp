/*
 * Turns the UI toolkit's events into one named message. Each handler checks that the component is
 * enabled and that the event fits the authored trigger, then calls Send(), which picks the
 * receiver. Selection and re-activation are passed on to OnHover, so they can send only for the
 * mouse-over and mouse-out triggers.
 */
#include "ui/UIButtonMessageInt.h"

#include "platform/runtime/engine.h"
#include "platform/ui/ui_event_system.h"

namespace flick {

void UIButtonMessageInt::describe(Describe<UIButtonMessageInt>& d) {
  d.field("num", &UIButtonMessageInt::num)
      .field("target", &UIButtonMessageInt::target)
      .field("functionName", &UIButtonMessageInt::functionName)
      .field("trigger", &UIButtonMessageInt::trigger)
      .field("includeChildren", &UIButtonMessageInt::includeChildren)
      .internal("mStarted", &UIButtonMessageInt::mStarted);
  d.message("OnHover", &UIButtonMessageInt::OnHover)
      .message("OnPress", &UIButtonMessageInt::OnPress)
      .message("OnSelect", &UIButtonMessageInt::OnSelect)
      .message("OnClick", &UIButtonMessageInt::OnClick)
      .message("OnDoubleClick", &UIButtonMessageInt::OnDoubleClick);
}

// Showing the control again counts as a hover: over when the toolkit highlights it right now.
void UIButtonMessageInt::became_active() {
  // Activation before start() is ignored; otherwise a control set to OnMouseOut and not
  // highlighted would send at that point.
  if (!mStarted) return;
  auto* events = engine().service<UIEventSystem>();
  OnHover(events && events->is_highlighted(game_object()) ? 1 : 0);
}

void UIButtonMessageInt::OnHover(int isOver) {
  if (!enabled()) return;
  if ((isOver && trigger == Trigger::OnMouseOver) || (!isOver && trigger == Trigger::OnMouseOut)) Send();
}

void UIButtonMessageInt::OnPress(int isPressed) {
  if (!enabled()) return;
  if ((isPressed && trigger == Trigger::OnPress) || (!isPressed && trigger == Trigger::OnRelease)) Send();
}

// Selection stands for hovering only with a game controller; losing it always ends the hover.
void UIButtonMessageInt::OnSelect(int isSelected) {
  if (!enabled()) return;
  auto* events = engine().service<UIEventSystem>();
  bool controller = events && events->scheme() == InputScheme::kController;
  // With another input scheme, gaining selection does nothing, while losing it calls OnHover(0)
  // and so sends for OnMouseOut.
  if (!isSelected || controller) OnHover(isSelected);
}

void UIButtonMessageInt::OnClick() {
  if (enabled() && trigger == Trigger::OnClick) Send();
}

void UIButtonMessageInt::OnDoubleClick() {
  if (enabled() && trigger == Trigger::OnDoubleClick) Send();
}

void UIButtonMessageInt::Send() {
  if (functionName.empty()) return;
  // Reached only when a function name is set, so a control without one keeps its target absent.
  if (!target) target = &game_object();
  if (!includeChildren)
    target->send_message(functionName, num, Receiver::kNotRequired);
  else
    target->broadcast_message(functionName, num, Receiver::kNotRequired);
}

FLICK_COMPONENT(UIButtonMessageInt)

}  // namespace flick
