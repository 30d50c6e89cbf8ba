// debug_gui_button.h — a button on the debug overlay: drawn every frame at an authored place,
// and when pressed it calls an operation by name on a target object (its own object when none
// is set), passing its own scene object. The operation must exist: a target without it is an
// error line. Useful for developer shortcuts in authored scenes.
#pragma once

#include <string>

#include "platform/core/ref.h"
#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

class DebugGuiButton : public Component {
 public:
  std::string label;
  Vec2 position{10, 10};  // points from the top-left corner of the screen
  Vec2 size{200, 60};
  Ref<GameObject> target;
  std::string functionName;

  static void describe(Describe<DebugGuiButton>& d) {
    d.field("label", &DebugGuiButton::label)
        .field("position", &DebugGuiButton::position)
        .field("size", &DebugGuiButton::size)
        .field("target", &DebugGuiButton::target)
        .field("functionName", &DebugGuiButton::functionName);
  }

 protected:
  void draw_overlay() override;
};

}  // namespace flick
