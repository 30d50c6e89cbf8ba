// Slash.h — grows (or, with a negative speed, shrinks) its object's width and height every frame;
// the height stops at 0. Depth is left alone.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class Slash : public Component {
 public:
  Vec3 speed{1, 1, 1};  // authored: change of local scale per second; z is not read

  static void describe(Describe<Slash>& d) { d.field("speed", &Slash::speed); }

 protected:
  void update() override;
};

}  // namespace flick
