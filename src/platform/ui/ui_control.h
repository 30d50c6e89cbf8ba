// ui_control.h — makes a widget's scene object a control: something the pointer can hover,
// press, click and select. The hit area is the laid-out rectangle of the widget on the same
// object, so what is drawn is what is hit; a control whose object has no widget cannot be hit.
//
// The event system (ui_event_system.h) sends the control's scene object these messages, which
// any of its components may answer by registering them in describe():
//   "OnHover"        int: 1 the pointer (or, under the controller scheme, the selection) came
//                    onto the control, 0 it left
//   "OnPress"        int: 1 the pointer went down on the control, 0 it came up again
//   "OnSelect"       int: 1 the control was selected, 0 deselected
//   "OnClick"        the pointer went down and came up on the control
//   "OnDoubleClick"  a second click on the same control within 0.5 s of the first
// A control that is shown again under the pointer is highlighted at once, without an "OnHover"
// message: its components read UIEventSystem::is_highlighted when they become active.
#pragma once

#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"
#include "platform/ui/ui_widget.h"

namespace flick {

class UIControl : public Component {
 public:
  // The widget that gives the hit area (the first on this object), or nullptr.
  UIWidget* widget() const;
  // Enabled, on an active object, and its widget is shown.
  bool hittable() const;
  // The hit area in logical screen pixels (origin bottom-left); empty without a widget.
  UIRect hit_rect() const;
  int depth() const;

  static void describe(Describe<UIControl>&) {}

 protected:
  void wake() override;
  void start() override;
  void became_active() override;
  void became_inactive() override;

 private:
  bool started_ = false;
};

}  // namespace flick
