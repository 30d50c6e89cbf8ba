/*
 * Lists the camera's fields by name and registers it as a component; nothing is drawn here.
 */
#include "platform/render/camera.h"

namespace flick {

// The strings are separate from the member names: renaming a member does not change its described
// name.
void Camera::describe(Describe<Camera>& d) {
  d.field("field_of_view", &Camera::field_of_view)
      .field("near_clip", &Camera::near_clip)
      .field("far_clip", &Camera::far_clip)
      .field("depth", &Camera::depth)
      .field("clear_depth_only", &Camera::clear_depth_only)
      .field("sky", &Camera::sky)
      .field("clear_color", &Camera::clear_color)
      .field("sky_top", &Camera::sky_top)
      .field("sky_horizon", &Camera::sky_horizon)
      .field("sky_ground", &Camera::sky_ground)
      .field("fog_start", &Camera::fog_start)
      .field("fog_end", &Camera::fog_end);
}

FLICK_COMPONENT(Camera)

}  // namespace flick
