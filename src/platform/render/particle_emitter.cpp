/*
 * Turns an emitter's settings and the time since it started into a list of live particles, keeping
 * nothing between calls. start() notes the starting time, and before it has run particles() gives
 * an empty list. Each index seeds its own number sequence, from which direction, speed and spin
 * are drawn; closed formulas then give the motion at that age.
 */
#include "platform/render/particle_emitter.h"

#include <cmath>

namespace flick {

namespace {

// A small, fast, well-mixed hash: the same inputs give the same draw on every machine.
std::uint32_t mix(std::uint32_t x) {
  x ^= x >> 16;
  x *= 0x7feb352dU;
  x ^= x >> 15;
  x *= 0x846ca68bU;
  x ^= x >> 16;
  return x;
}

// mix() maps zero to zero, so the added constant is what moves a zero state on. The top 24 bits
// fit a float exactly, which keeps the result at 0 or above and below 1.
float unit(std::uint32_t& state) {
  state = mix(state + 0x9e3779b9U);
  return static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
}

Color mix_color(const Color& a, const Color& b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

}  // namespace

void ParticleEmitter::start() {
  started_at_ = engine().time();
  started_ = true;
}

void ParticleEmitter::particles(double now, std::vector<Particle>& out) const {
  out.clear();
  if (!started_ || count <= 0 || lifetime <= 0) return;
  const GameObject& o = game_object();
  Vec3 origin = o.position();
  Quat rotation = o.rotation();
  Vec3 axis = direction.normalized();
  if (axis.length() == 0) axis = {0, 1, 0};
  // Two directions across the axis, for the cone.
  Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
  // The helper is never near parallel to the axis, so this cross product has a usable length.
  // across_b needs no normalising: it comes from two perpendicular unit vectors.
  Vec3 across_a = axis.cross(helper).normalized();
  Vec3 across_b = axis.cross(across_a);
  // At 180 degrees the cosine is -1 and z below spans the whole sphere; at 0 it is 1 and the cone
  // shrinks to the axis.
  float cos_spread = std::cos(std::fmin(std::fmax(spread, 0.0f), 180.0f) * 3.14159265f / 180.0f);
  double age_of_emitter = now - started_at_;
  std::uint32_t base = mix(static_cast<std::uint32_t>(seed) * 0x51ed27U ^ static_cast<std::uint32_t>(creation_order()));
  for (int i = 0; i < count; ++i) {
    // With count 4 and duration 2 the births fall at 0, 0.5, 1 and 1.5 seconds.
    double born = duration > 0 ? duration * i / count : 0.0;
    float age = static_cast<float>(age_of_emitter - born);
    if (age < 0 || age >= lifetime) continue;
    // Seeding from the index keeps a particle's draws the same whichever others are alive.
    std::uint32_t state = mix(base + static_cast<std::uint32_t>(i) * 0x632be5abU);
    // A direction uniformly spread over the cone's cap.
    float z = 1 - unit(state) * (1 - cos_spread);
    float phi = unit(state) * 6.2831853f;
    float r = std::sqrt(std::fmax(0.0f, 1 - z * z));
    Vec3 local = axis * z + across_a * (r * std::cos(phi)) + across_b * (r * std::sin(phi));
    float s = speed * (1 + speed_jitter * (unit(state) * 2 - 1));
    Vec3 v0 = rotation.rotate(local) * s;
    Vec3 g{0, -gravity, 0};
    Vec3 position, velocity;
    // Solves motion under drag proportional to velocity, which tends towards g / drag. That
    // division grows without bound as drag nears zero, so plain free fall takes over there.
    if (drag > 1e-4f) {
      float decay = std::exp(-drag * age);
      Vec3 terminal = g / drag;
      velocity = terminal + (v0 - terminal) * decay;
      position = origin + terminal * age + (v0 - terminal) * ((1 - decay) / drag);
    } else {
      velocity = v0 + g * age;
      position = origin + v0 * age + g * (0.5f * age * age);
    }
    float t = age / lifetime;
    Particle p;
    p.position = position;
    p.velocity = velocity;
    p.size = size_start + (size_end - size_start) * t;
    p.spin = unit(state) * 6.2831853f + age * (unit(state) * 8 - 4);
    p.color = mix_color(color_start, color_end, t);
    out.push_back(p);
  }
}

void ParticleEmitter::describe(Describe<ParticleEmitter>& d) {
  d.field("count", &ParticleEmitter::count)
      .field("duration", &ParticleEmitter::duration)
      .field("lifetime", &ParticleEmitter::lifetime)
      .field("speed", &ParticleEmitter::speed)
      .field("speed_jitter", &ParticleEmitter::speed_jitter)
      .field("direction", &ParticleEmitter::direction)
      .field("spread", &ParticleEmitter::spread)
      .field("gravity", &ParticleEmitter::gravity)
      .field("drag", &ParticleEmitter::drag)
      .field("size_start", &ParticleEmitter::size_start)
      .field("size_end", &ParticleEmitter::size_end)
      .field("color_start", &ParticleEmitter::color_start)
      .field("color_end", &ParticleEmitter::color_end)
      .field("style", &ParticleEmitter::style)
      .field("additive", &ParticleEmitter::additive)
      .field("seed", &ParticleEmitter::seed);
}

FLICK_COMPONENT(ParticleEmitter)

}  // namespace flick
