// ui_button_message.h — the toolkit's button binding: when a chosen event happens on its
// control, it calls an operation by name on a target object, passing the control's scene object
// (an operation that takes no argument ignores it). This is how buttons reach "togame",
// "topause" and the rest. The events and the sending are the bindings' own (ui_button_binding.h).
//
// The operation must exist: a target (with includeChildren, the target and its active
// descendants) without it is an error line naming the message and the target, and the game
// goes on.
#pragma once

#include "platform/ui/ui_button_binding.h"

namespace flick {

class UIButtonMessage : public UIButtonBinding {
 public:
  UIButtonMessage() : UIButtonBinding(Receiver::kRequired) {}

  static void describe(Describe<UIButtonMessage>& d);

 protected:
  MessageArg argument() override { return Ref<GameObject>(&game_object()); }
};

}  // namespace flick
