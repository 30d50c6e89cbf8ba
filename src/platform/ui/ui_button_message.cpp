/*
 * Registers the message's own fields under their authored names, then passes the same description
 * to describe_events for the events part of the binding.
 */
#include "platform/ui/ui_button_message.h"

namespace flick {

void UIButtonMessage::describe(Describe<UIButtonMessage>& d) {
  d.field("target", &UIButtonMessage::target)
      .field("functionName", &UIButtonMessage::functionName)
      .field("trigger", &UIButtonMessage::trigger)
      .field("includeChildren", &UIButtonMessage::includeChildren)
      .internal("started", &UIButtonMessage::started_);
  describe_events(d);
}

FLICK_COMPONENT(UIButtonMessage)

}  // namespace flick
