// ParticleSetting.h — a short-lived effect: shifted once when it starts, optionally given a random
// orientation, its light (if the object has one) fading or growing every frame, and removed
// LifeTime seconds of game time after it starts.
#pragma once

#include "platform/runtime/runtime.h"

namespace flick {

class Light;

class ParticleSetting : public Component {
 public:
  float LightIntensityMult = -0.5f;  // authored: change of light intensity per second
  float LifeTime = 1.0f;             // authored: seconds until the object removes itself
  bool RandomRotation = false;       // authored
  Vec3 PositionOffset;               // authored: added once to the position, in world axes

  static void describe(Describe<ParticleSetting>& d);

 protected:
  void start() override;
  void update() override;

 private:
  Ref<Light> light_;  // the object's light, found when the effect starts
};

}  // namespace flick
