// UI_MOVE.h — plays a panel's clip on its object's animation player every time the panel is
// shown (or the component is switched on), at Animation_Speed (0 means normal speed).
#pragma once

#include <string>

#include "platform/runtime/runtime.h"

namespace flick {

class UI_MOVE : public Component {
 public:
  AnimationClipRef Animation_Move;  // authored: the clip to play
  float Animation_Speed = 0;        // authored: playback speed; 0 means 1 (and is set to 1)

  static void describe(Describe<UI_MOVE>& d);

 protected:
  void became_active() override;

 private:
  std::string Animation_Name;  // taken from Animation_Move at each activation
};

}  // namespace flick
