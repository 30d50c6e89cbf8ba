// play_screen_button.h — a button of the play services' screens: a click hands its action to the
// PlayScreens of the screens' object.
#pragma once

#include <string>

#include "platform/runtime/component.h"
#include "platform/runtime/registry.h"

namespace flick {

class PlayScreenButton : public Component {
 public:
  std::string action;  // "close", or "board:ID"

  void on_click();
  static void describe(Describe<PlayScreenButton>& d);
};

}  // namespace flick
