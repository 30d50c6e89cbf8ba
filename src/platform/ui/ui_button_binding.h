// ui_button_binding.h — what the UI toolkit's button bindings share: which event on their
// control sends their message, to which target, and to whom below it. Each binding says what the
// message carries and whether a receiver is required (UIButtonMessage: the control's scene
// object, required; UIButtonMessageInt: a fixed integer, not required).
//
// The control's events, as the event system reports them:
//   hover (over or not)  sends with trigger OnMouseOver when over, OnMouseOut when not
//   press (or release)   sends with trigger OnPress when pressed, OnRelease when released
//   select (or not)      counts as a hover only under the controller scheme; deselecting always
//                        counts as the hover ending
//   click, double-click  send with trigger OnClick, OnDoubleClick
// A switched-off binding sends nothing. Becoming active again after it has started counts as a
// hover whose flag is whether the event system highlights the control at that moment, so
// "OnMouseOut" buttons hear of a control shown away from the pointer; the first activation,
// before the first frame, sends nothing.
//
// Sending: an empty functionName sends nothing; with no target (never set, or destroyed) the
// control's own object becomes the target and stays so; with includeChildren the message goes to
// the target and every active object below it, once each.
#pragma once

#include <string>

#include "platform/core/ref.h"
#include "platform/runtime/component.h"
#include "platform/runtime/message.h"
#include "platform/runtime/registry.h"
#include "platform/ui/ui_trigger.h"

namespace flick {

class UIButtonBinding : public Component {
 public:
  using Trigger = UITrigger;

  Ref<GameObject> target;    // receiver; absent: this object (set at the first send)
  std::string functionName;  // the operation called; empty: nothing is sent
  Trigger trigger = Trigger::kOnClick;
  bool includeChildren = false;  // also every active object below the target

 protected:
  explicit UIButtonBinding(Receiver receiver) : receiver_(receiver) {}
  // Registers the event system's messages ("OnHover", "OnPress", "OnSelect", "OnClick",
  // "OnDoubleClick") on a binding's description; the binding registers its fields itself.
  template <class T>
  static void describe_events(Describe<T>& d) {
    d.message("OnHover", &UIButtonBinding::on_hover)
        .message("OnPress", &UIButtonBinding::on_press)
        .message("OnSelect", &UIButtonBinding::on_select)
        .message("OnClick", &UIButtonBinding::on_click)
        .message("OnDoubleClick", &UIButtonBinding::on_double_click);
  }
  // The argument of every message the binding sends.
  virtual MessageArg argument() = 0;

  void start() override { started_ = true; }
  void became_active() override;

  bool started_ = false;  // the binding has started (its first frame has come)

 private:
  void on_hover(int over);
  void on_press(int pressed);
  void on_select(int selected);
  void on_click();
  void on_double_click();
  void send();

  Receiver receiver_;
};

}  // namespace flick
