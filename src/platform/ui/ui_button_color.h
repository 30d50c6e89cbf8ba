// ui_button_color.h — the look of a button's states: the sprite on the same object (or `target`)
// takes on the `hover` colour while the toolkit highlights the control (under the pointer, or
// selected under the controller scheme) and the `pressed` colour while the pointer is held down on
// it. Each state colour is mixed into the sprite's own colour by its alpha (hover: white at 0.18
// brightens, pressed: black at 0.3 darkens), so one component suits buttons of every colour. The
// sprite's alpha is left as the faders make it; its own colour is the one it had at start, put
// back when the state ends. The state is read every frame, so it holds while the game is paused.
#pragma once

#include "platform/core/ref.h"
#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"
#include "platform/ui/ui_sprite.h"

namespace flick {

class UIButtonColor : public Component {
 public:
  enum class State { kNormal, kHover, kPressed };

  Ref<UISprite> target;          // authored; absent: the first sprite on this object
  Color hover{1, 1, 1, 0.18f};   // authored: mixed in by its alpha while highlighted
  Color pressed{0, 0, 0, 0.3f};  // authored: mixed in by its alpha while held down
  State state() const { return state_; }

  static void describe(Describe<UIButtonColor>& d);

 protected:
  void start() override;
  void update() override;
  void became_inactive() override;

 private:
  void show(State state);

  State state_ = State::kNormal;
  Color normal_{1, 1, 1, 1};
  bool started_ = false;
};

}  // namespace flick
