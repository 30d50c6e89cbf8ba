// Des_Second.h — removes its scene object DesTime seconds of game time after its first frame,
// so a paused match keeps it.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class Des_Second : public Component {
 public:
  float DesTime = 1.5f;  // authored: seconds

  static void describe(Describe<Des_Second>& d) { d.field("DesTime", &Des_Second::DesTime); }

 protected:
  void start() override { engine().destroy(&game_object(), DesTime); }
};

}  // namespace flick
