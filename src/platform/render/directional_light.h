// directional_light.h — the sun: light from far away along its scene object's forward axis, the
// ambient light of the sky above and the ground below, and the soft shadows that shapes drop on
// the ground plane at height `shadow_plane_y`. The first enabled one on an active object lights
// the scene; point lights (scene/light.h) add to it.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class DirectionalLight : public Component {
 public:
  Color color{1, 0.97f, 0.9f, 1};                // authored
  float intensity = 1;                           // authored
  Color ambient_sky{0.45f, 0.5f, 0.6f, 1};       // authored: ambient from above
  Color ambient_ground{0.25f, 0.27f, 0.22f, 1};  // authored: ambient from below
  float shadow_strength = 0.45f;                 // authored: 0 no shadows, 1 black
  float shadow_plane_y = 0;                      // authored: world height of the ground that takes shadows

  static void describe(Describe<DirectionalLight>& d);
};

}  // namespace flick
