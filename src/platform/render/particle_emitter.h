// particle_emitter.h — a burst or a short stream of particles from its scene object: sparks, dust,
// confetti. The particles are not simulated step by step: each one's place, size and colour are a
// function of the time since the emitter started, from a seeded draw per particle, so a paused
// game (scaled time standing still) freezes them and a replay shows the same particles.
//
// Particle i is born at i × duration ÷ count seconds (all at once when `duration` is 0), leaves
// the object's position along `direction` (in the object's axes) within a cone of half-angle
// `spread` degrees at `speed` (± `speed_jitter` as a fraction), slows by `drag` per second, falls
// by `gravity` world units per second², and lives `lifetime` seconds while its size and colour go
// from the start values to the end values.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/runtime/runtime.h"

namespace flick {

enum class ParticleStyle { kSoft, kConfetti, kStreak };

struct Particle {
  Vec3 position;
  Vec3 velocity;
  float size = 0;
  float spin = 0;  // radians, for confetti
  Color color;
};

class ParticleEmitter : public Component {
 public:
  int count = 24;                              // authored
  float duration = 0;                          // authored: seconds over which the particles are born
  float lifetime = 0.8f;                       // authored: seconds
  float speed = 4;                             // authored: world units per second
  float speed_jitter = 0.5f;                   // authored: 0 to 1
  Vec3 direction{0, 1, 0};                     // authored
  float spread = 180;                          // authored: degrees; 180 sends them every way
  float gravity = 0;                           // authored
  float drag = 0;                              // authored
  float size_start = 0.3f;                     // authored: world units
  float size_end = 0.1f;                       // authored
  Color color_start{1, 1, 1, 1};               // authored
  Color color_end{1, 1, 1, 0};                 // authored
  ParticleStyle style = ParticleStyle::kSoft;  // authored
  bool additive = true;                        // authored: glows (adds light) rather than covers
  int seed = 0;                                // authored: mixed with the emitter's creation order

  // The live particles at scaled time `now`, in world space.
  void particles(double now, std::vector<Particle>& out) const;
  // The live particles now.
  void particles(std::vector<Particle>& out) const { particles(engine().time(), out); }
  double started_at() const { return started_at_; }

  static void describe(Describe<ParticleEmitter>& d);

 protected:
  void start() override;

 private:
  double started_at_ = 0;
  bool started_ = false;
};

}  // namespace flick

FLICK_ENUM_NAMES(flick::ParticleStyle, {"Soft", 0}, {"Confetti", 1}, {"Streak", 2})
