#include <gtest/gtest.h>

#include <cmath>

#include "platform/render/particle_emitter.h"
#include "platform/render/trail_renderer.h"
#include "support/test_world.h"

namespace flick {
namespace {

using testing::TestWorld;

TEST(ParticleEmitter, ABurstSpreadsOutSlowsAndDiesByItsLifetime) {
  TestWorld w;
  w.add_scene("S", R"({"objects": [{"name": "Burst", "position": [0, 1, 0], "components": [
      {"type": "ParticleEmitter", "count": 50, "lifetime": 1, "speed": 4, "speed_jitter": 0, "gravity": 10,
       "size_start": 0.4, "size_end": 0, "color_start": [1, 1, 1, 1], "color_end": [1, 0, 0, 0]}]}]})");
  w.load("S");
  auto* e = w.engine().find("Burst")->get_component<ParticleEmitter>();
  w.run_frames(1);
  std::vector<Particle> early, late, gone;
  e->particles(e->started_at() + 0.1, early);
  e->particles(e->started_at() + 0.5, late);
  e->particles(e->started_at() + 1.0, gone);
  ASSERT_EQ(early.size(), 50u);
  EXPECT_TRUE(gone.empty());
  for (std::size_t i = 0; i < early.size(); ++i) {
    // Across the ground they move at a steady speed (no drag): five times as far at 0.5 s as at
    // 0.1 s; gravity works on the height only.
    Vec3 a = early[i].position, b = late[i].position;
    float near_h = std::hypot(a.x, a.z), far_h = std::hypot(b.x, b.z);
    if (near_h > 0.01f) {
      EXPECT_NEAR(far_h / near_h, 5, 1e-2);
    }
    EXPECT_LE((a - Vec3{0, 1, 0}).length(), 0.4f + 0.05f + 1e-4);  // speed × time, and gravity's drop
    EXPECT_NEAR(early[i].size, 0.36f, 1e-4);
    EXPECT_NEAR(late[i].color.g, 0.5f, 1e-4);
    EXPECT_LT(late[i].velocity.y, early[i].velocity.y);  // gravity
  }
  // The same emitter gives the same particles whenever it is asked.
  std::vector<Particle> again;
  e->particles(e->started_at() + 0.1, again);
  EXPECT_EQ(again[7].position, early[7].position);
}

TEST(ParticleEmitter, AStreamIsBornOverItsDurationAndAPausedGameFreezesIt) {
  TestWorld w;
  w.add_scene("S", R"({"objects": [{"name": "Stream", "components": [
      {"type": "ParticleEmitter", "count": 10, "duration": 1, "lifetime": 5}]}]})");
  w.load("S");
  auto* e = w.engine().find("Stream")->get_component<ParticleEmitter>();
  w.run_frames(1);
  std::vector<Particle> p;
  e->particles(e->started_at() + 0.45, p);
  EXPECT_EQ(p.size(), 5u);  // born at 0, 0.1, 0.2, 0.3, 0.4
  w.run_seconds(0.3);
  std::vector<Particle> before, after;
  e->particles(before);
  w.engine().set_time_scale(0);
  w.run_seconds(0.5);
  e->particles(after);
  ASSERT_EQ(before.size(), after.size());
  EXPECT_EQ(before.back().position, after.back().position);
}

TEST(TrailRenderer, KeepsThePointsOfItsLastSecondsOfMovement) {
  TestWorld w;
  w.add_scene("S", R"({"objects": [{"name": "Ball", "components": [
      {"type": "TrailRenderer", "time": 0.25, "min_distance": 0.05}]}]})");
  w.load("S");
  GameObject* ball = w.engine().find("Ball");
  auto* trail = ball->get_component<TrailRenderer>();
  for (int i = 0; i < 30; ++i) {
    ball->set_position({0, 0, i * 0.5f});
    w.run_frames(1);
  }
  // 60 frames a second: a quarter of a second holds 15 or 16 points, the newest where the ball is.
  EXPECT_GE(trail->points().size(), 15u);
  EXPECT_LE(trail->points().size(), 17u);
  EXPECT_EQ(trail->points().back().position, ball->position());
  // Standing still, the trail runs out behind the ball down to the point where it stands.
  w.run_seconds(0.5);
  EXPECT_EQ(trail->points().size(), 1u);
  ball->set_active(false);
  EXPECT_TRUE(trail->points().empty());
}

}  // namespace
}  // namespace flick
