// light.h — a light on a scene object: colour, intensity and reach. Effects fade it by changing
// the intensity; the renderer reads it each frame.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class Light : public Component {
 public:
  float intensity = 1;  // authored; may go below 0 (drawn as no light)
  Color color;          // authored
  float range = 10;     // authored: world units

  static void describe(Describe<Light>& d) {
    d.field("intensity", &Light::intensity).field("color", &Light::color).field("range", &Light::range);
  }
};

}  // namespace flick
