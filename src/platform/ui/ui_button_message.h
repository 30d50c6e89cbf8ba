// ui_button_message.h — the toolkit's button binding: when a chosen event happens on its
// control, it calls an operation by name on a target object, passing the control's scene object
// (an operation that takes no argument ignores it). This is how buttons reach "togame",
// "topause" and the rest.
//
// The operation must exist: a target (with includeChildren, the target and its active
// descendants) without it is an error line naming the message and the target, and the game
// goes on. With no target set, the control's own object is the target.
//
// Becoming active again (after it has started) counts as a hover whose flag is whether the
// event system highlights the control at that moment, so "OnMouseOut" buttons hear of a control
// shown away from the pointer. Selecting counts as hovering only under the controller scheme;
// deselecting always counts as the hover ending.
#pragma once

#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/ref.h"
#include "platform/runtime/registry.h"
#include "platform/ui/ui_trigger.h"

namespace flick {

class UIButtonMessage : public Component {
 public:
  using Trigger = UITrigger;

  Ref<GameObject> target;    // receiver; absent: this object (set at the first send)
  std::string functionName;  // the operation called; empty: nothing is sent
  Trigger trigger = Trigger::OnClick;
  bool includeChildren = false;  // also every active object below the target

  static void describe(Describe<UIButtonMessage>& d);

 protected:
  void start() override { started_ = true; }
  void became_active() override;

 private:
  void on_hover(int over);
  void on_press(int pressed);
  void on_select(int selected);
  void on_click();
  void on_double_click();
  void send();

  bool started_ = false;
};

}  // namespace flick
