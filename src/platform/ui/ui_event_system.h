// ui_event_system.h — turns the primary pointer into the UI toolkit's control events, and
// answers the highlight and input-scheme queries.
//
// It runs right after each frame's input is filled (a FrameService), hit-tests the pointer
// against the hit areas of the shown controls (ui_control.h; the highest widget depth wins, and
// among equal depths the one later in the scene tree, which is drawn on top) and sends the
// control's scene object "OnHover", "OnPress", "OnSelect", "OnClick" and "OnDoubleClick" as
// messages by name. Windowed and headless runs share it, so both lay out and hit-test alike.
//
// How the input scheme changes what counts as hovering:
//   mouse       the control under the pointer, whether or not it is down
//   touch       the control under the finger while it is down; none once it lifts
//   controller  the selected control (no "OnHover" is sent; components read "OnSelect")
// Pressing the pointer selects the control under it (or clears the selection over empty space).
// A control in its first 0.3 s on the screen takes no press (UIControl::takes_press): the press
// lands on nothing, so a tap carried over from the screen before clicks nothing on the new one.
//
// The control under the pointer is found once per frame, when the input comes in, and every
// query of the frame shares that answer; it is found again within the frame only when a control
// is shown or hidden (a control moved during the frame is hit where it is in the next frame).
// While a modal overlay is up (overlay_layer.h), only the topmost overlay's controls are hit.
// Components reach it as engine.service<UIEventSystem>(); it is absent in runs without a UI.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/runtime/frame_service.h"
#include "platform/runtime/input.h"

namespace flick {

class Engine;
class GameObject;
class UIControl;

class UIEventSystem : public FrameService {
 public:
  // Longest time between two clicks on one control that still makes a double-click.
  static constexpr std::int64_t kDoubleClickMicros = 500'000;

  // For `engine`; the run's composition provides it (app/service_list.h), which joins it to the
  // frame, and takes it back before it ends.
  explicit UIEventSystem(Engine& engine);
  ~UIEventSystem() override;
  UIEventSystem(const UIEventSystem&) = delete;
  UIEventSystem& operator=(const UIEventSystem&) = delete;

  void after_input() override;

  InputScheme scheme() const { return scheme_; }
  void set_scheme(InputScheme scheme);

  // The object the toolkit highlights now: under the pointer (mouse, touch) or the selected one
  // (controller); nullptr when none.
  GameObject* highlighted_object() const;
  bool is_highlighted(const GameObject& object) const;
  // The object that last received "OnHover" 1 and no "OnHover" 0 since.
  GameObject* hovered_object() const { return hovered_.get(); }
  GameObject* selected_object() const { return selected_.get(); }
  // The object the pointer went down on and has not come up from yet.
  GameObject* pressed_object() const { return pressed_.get(); }

  // The topmost hittable control at a point in logical pixels (origin bottom-left), or nullptr.
  UIControl* control_at(Vec2 point) const;
  // The control of `object` when it can be hit now, else nullptr.
  static UIControl* hittable_control(GameObject* object);

  // Selects `object` (nullptr clears the selection): "OnSelect" 0 to the one selected before,
  // "OnSelect" 1 to the new one; nothing when it is already selected.
  void select(GameObject* object);
  // Clears the selection when `object` is the selected one.
  void deselect(GameObject& object);
  // Clicks `object` as the pointer would ("OnClick", traced as ui_click) without a double-click
  // count; for keys that stand for a control (the back key).
  void click(GameObject& object);

  // For UIControl: a started control was shown again, or a control was hidden.
  void control_shown(UIControl& control);
  void control_hidden(UIControl& control);
  // For UIControl: a control woke; from now on it is hit-tested (until it is destroyed).
  void add_control(UIControl& control);
  // For UIControl: a control joined the scene, so what is under the pointer may have changed.
  void control_added() { under_known_ = false; }

  void end_frame() override { under_known_ = false; }

 private:
  // The pointer as the toolkit reads it: as it came in, before an overlay took it.
  const Input& input() const;
  GameObject* object_under_pointer() const;
  void set_hover(GameObject* object);
  void press(GameObject* object);
  void release(GameObject* object);
  void send(GameObject* object, const char* message, int flag) const;
  void send(GameObject* object, const char* message) const;

  Engine& engine_;
  InputScheme scheme_ = InputScheme::kMouse;
  Ref<GameObject> hovered_;
  Ref<GameObject> pressed_;
  Ref<GameObject> selected_;
  Ref<GameObject> last_click_;
  std::int64_t last_click_us_ = 0;
  // Every control that woke and is not destroyed, hidden or not: what the pointer is tested
  // against, rather than the whole scene tree.
  mutable std::vector<Ref<UIControl>> controls_;
  // The object under the pointer this frame, while under_known_.
  mutable Ref<GameObject> under_;
  mutable bool under_known_ = false;
};

// "mouse", "touch", "controller".
const char* input_scheme_name(InputScheme scheme);

}  // namespace flick
