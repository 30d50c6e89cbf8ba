// spin.h — turns its scene object steadily about one axis, a showcase turntable (the lobby's
// character). Counts scaled time, so a paused game holds it.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class Spin : public Component {
 public:
  float degrees_per_second = 20;  // authored
  Vec3 axis{0, 1, 0};             // authored: in the object's parent's axes

  static void describe(Describe<Spin>& d) {
    d.field("degrees_per_second", &Spin::degrees_per_second).field("axis", &Spin::axis);
  }

 protected:
  void update() override;
};

}  // namespace flick
