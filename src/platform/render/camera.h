// camera.h — a view into the scene from its scene object: perspective along the object's forward
// axis (+z) with its up axis (+y). The backdrop behind everything is a vertical gradient from
// `sky_horizon` at eye level to `sky_top` overhead (and `sky_ground` below the horizon); with
// `sky` off the view is cleared to `clear_color`. Distance fog blends drawn surfaces towards the
// horizon colour between `fog_start` and `fog_end` (fog_end 0: none).
//
// Every enabled camera on an active object draws, lower `depth` first; a camera with a higher
// depth and `clear_depth_only` draws over the ones before it.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class Camera : public Component {
 public:
  float field_of_view = 60;       // authored: vertical, in degrees
  float near_clip = 0.3f;         // authored: world units
  float far_clip = 500;           // authored
  int depth = 0;                  // authored: drawing order among cameras
  bool clear_depth_only = false;  // authored: keeps what earlier cameras drew
  bool sky = true;                // authored
  Color clear_color{0.1f, 0.1f, 0.12f, 1};
  Color sky_top{0.22f, 0.45f, 0.85f, 1};
  Color sky_horizon{0.72f, 0.84f, 0.96f, 1};
  Color sky_ground{0.35f, 0.4f, 0.35f, 1};
  float fog_start = 0;  // authored: world units
  float fog_end = 0;

  static void describe(Describe<Camera>& d);
};

}  // namespace flick
