/*
 * Lists the light's colours, strength and shadow settings by name and registers it as a component;
 * no lighting is worked out here.
 */
#include "platform/render/directional_light.h"

namespace flick {

void DirectionalLight::describe(Describe<DirectionalLight>& d) {
  d.field("color", &DirectionalLight::color)
      .field("intensity", &DirectionalLight::intensity)
      .field("ambient_sky", &DirectionalLight::ambient_sky)
      .field("ambient_ground", &DirectionalLight::ambient_ground)
      .field("shadow_strength", &DirectionalLight::shadow_strength)
      .field("shadow_plane_y", &DirectionalLight::shadow_plane_y);
}

FLICK_COMPONENT(DirectionalLight)

}  // namespace flick
