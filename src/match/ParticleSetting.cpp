/*
 * Does its one-time work in start(): finds the light, shifts the object and books its removal, so
 * update() has only the light left to change.
 */
#include "match/ParticleSetting.h"

#include "platform/scene/light.h"

namespace flick {

void ParticleSetting::start() {
  GameObject& o = game_object();
  light_ = o.get_component<Light>();
  o.set_position(o.position() + PositionOffset);
  if (RandomRotation) {
    // x, then y, then z of the rotation each taken from a fresh random rotation.
    for (int axis = 0; axis < 3; ++axis) {
      // Each pass reads back the rotation the pass before normalised, so the three axes build on
      // one another; w is never drawn, only rescaled.
      Quat q = o.rotation();
      Quat r = engine().random().rotation();
      if (axis == 0) q.x = r.x;
      if (axis == 1) q.y = r.y;
      if (axis == 2) q.z = r.z;
      o.set_rotation(q.normalized());
    }
  }
  engine().destroy(&o, LifeTime);
}

void ParticleSetting::update() {
  // With -0.5, a light at intensity 2 is at 1.5 after one second.
  if (Light* light = light_.get()) light->intensity += LightIntensityMult * static_cast<float>(engine().delta_time());
}

void ParticleSetting::describe(Describe<ParticleSetting>& d) {
  d.field("LightIntensityMult", &ParticleSetting::LightIntensityMult)
      .field("LifeTime", &ParticleSetting::LifeTime)
      .field("RandomRotation", &ParticleSetting::RandomRotation)
      .field("PositionOffset", &ParticleSetting::PositionOffset);
}

FLICK_COMPONENT(ParticleSetting)

}  // namespace flick
