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
//
// A control takes no press in its first 0.3 s on the screen (counted in unscaled time from the
// frame after it was shown: a scene that loads, a panel that opens): a tap meant for the screen
// before, or a quick second tap on the button that opened it, does nothing on the new one.
#pragma once

#include <cstdint>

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
  // Whether a press that goes down in the frame starting at `frame_start_us` (unscaled) reaches it.
  bool takes_press(std::int64_t frame_start_us) const { return frame_start_us - shown_at_us_ >= kPressGuardMicros; }

  static constexpr std::int64_t kPressGuardMicros = 300'000;

  static void describe(Describe<UIControl>&) {}

 protected:
  void wake() override;
  void start() override;
  void became_active() override;
  void became_inactive() override;

 private:
  bool started_ = false;
  std::int64_t shown_at_us_ = 0;  // the start of the first frame it was on the screen
};

}  // namespace flick
