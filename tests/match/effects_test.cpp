/*
 * Checks the effect components of a match, along with the frame rate, panel clip and keep-alive
 * components, in small scenes written as JSON. A test calls load, which builds the scene and
 * returns its first root object, and then run, which advances the engine in equal frames, so
 * expected values follow from the number of frames. Preferences, time scale and random seed are
 * set through the same world, and clip starts are counted from the trace.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "match/FrameManager.h"
#include "match/ItemManager.h"
#include "match/UI_MOVE.h"
#include "match/match_fixture.h"
#include "platform/scene/animation_player.h"
#include "platform/scene/light.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

class Effects : public ::testing::Test {
 protected:
  Effects() { w.engine().set_trace(&trace); }
  GameObject& load(const std::string& objects) {
    w.add_scene("S", R"({"objects": [)" + objects + "]}");
    w.load("S");
    // The scene needs at least one object, because front() is undefined on an empty list.
    return *w.engine().roots().front();
  }
  // Frames of exactly 1/16 s (sums of them are exact in float).
  void run(int frames) {
    // The step is in microseconds: 62'500 is 1/16 s, so 16 frames make one second.
    for (int i = 0; i < frames; ++i) w.engine().run_frame(62'500);
  }
  // Declared before the world so that it is destroyed after it; the engine is given a pointer to
  // this recorder.
  TraceRecorder trace;
  TestWorld w;
};

TEST_F(Effects, FrameRateChoice) {
  struct Case {
    std::optional<int> stored;
    int fps;
  };
  // Stored 1 gives 30 and stored 2 gives 15; a missing value, 0 and numbers outside the choices
  // all give 60.
  const Case cases[] = {{std::nullopt, 60}, {0, 60}, {1, 30}, {2, 15}, {3, 60}, {-1, 60}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored ? *c.stored : 99);
    // Clears the value left by the case before; without this, a case with nothing stored could
    // read an old one.
    w.prefs().delete_all();
    if (c.stored) w.prefs().set_int("fps", *c.stored);
    // Neither 1 here is an expected result, so the checks below pass only if the component changes
    // both settings.
    w.engine().set_target_frame_rate(1);
    w.engine().set_vsync_count(1);
    GameObject& o = load(R"({"name": "Frames", "components": [{"type": "FrameManager"}]})");
    EXPECT_EQ(FrameManager::instance.get(), o.get_component<FrameManager>()) << "set when it wakes";
    EXPECT_EQ(w.engine().target_frame_rate(), c.fps);
    EXPECT_EQ(w.engine().vsync_count(), 0);
    EXPECT_EQ(w.engine().sleep_timeout(), Engine::kSleepNever);
  }
}

TEST_F(Effects, SlashGrowsWidthAndStopsHeightAtZero) {
  GameObject& o = load(R"({"name": "S", "scale": [1, 1, 3], "components": [{"type": "Slash", "speed": [1, -2, 0]}]})");
  // The speed is per second: after 0.25 s the width is 1 + 0.25 and the height 1 - 2 × 0.25 = 0.5.
  // After 16 frames the height would be -1, so it has to be held at 0.
  run(4);  // 0.25 s
  EXPECT_FLOAT_EQ(o.local_scale().x, 1.25f);
  EXPECT_FLOAT_EQ(o.local_scale().y, 0.5f);
  run(12);
  EXPECT_FLOAT_EQ(o.local_scale().x, 2);
  EXPECT_EQ(o.local_scale().y, 0) << "stays at 0";
  EXPECT_EQ(o.local_scale().z, 3);
}

TEST_F(Effects, PanelClipPlaysOnEveryShowingAtItsSpeed) {
  struct Case {
    float authored, speed;
  };
  for (const Case& c : {Case{0, 1}, Case{0.5f, 0.5f}, Case{2, 2}}) {
    SCOPED_TRACE(c.authored);
    // The counts at the end of the loop are for one case, so events of the previous case must go
    // first.
    trace.events.clear();
    GameObject& panel = load(R"({"name": "Panel", "active": false, "components": [
        {"type": "AnimationPlayer", "clips": [{"name": "open", "length": 10}, {"name": "idle", "length": 1, "loop": true}],
         "play_on_start": "idle"},
        {"type": "UI_MOVE", "Animation_Move": "open", "Animation_Speed": )" +
                             std::to_string(c.authored) + "}]}");
    auto* player = panel.get_component<AnimationPlayer>();
    auto* move = panel.get_component<UI_MOVE>();
    panel.set_active(true);
    run(4);
    EXPECT_TRUE(player->is_playing("open"));
    // Clip time is real time multiplied by the speed: after 0.25 s it reads 0.25, 0.125 and 0.5
    // for the three cases. The clip is 10 long, so it is still playing.
    EXPECT_FLOAT_EQ(player->clip_time(), 0.25f * c.speed);
    EXPECT_EQ(move->Animation_Speed, c.speed) << "0 is kept as 1";
    panel.set_active(false);
    panel.set_active(true);
    EXPECT_EQ(player->clip_time(), 0) << "showing again plays it again";
    EXPECT_EQ(trace.count("clip open"), 2);
    EXPECT_EQ(trace.count("clip idle"), 0) << "the panel clip stops the others";
  }
}

TEST_F(Effects, ParticleLightChangesUntilItsLifeTimeEnds) {
  struct Case {
    float mult;
    bool has_light;
  };
  // A negative multiplier dims the light and a positive one brightens it; the last case has no
  // light and must still move and be removed on time.
  for (const Case& c : {Case{-0.5f, true}, Case{2, true}, Case{-0.5f, false}}) {
    SCOPED_TRACE(c.mult);
    std::string light = c.has_light ? R"({"type": "Light", "intensity": 1},)" : "";
    GameObject& o = load(R"({"name": "FX", "position": [1, 1, 1], "components": [)" + light +
                         R"({"type": "ParticleSetting", "LightIntensityMult": )" + std::to_string(c.mult) +
                         R"(, "LifeTime": 1, "PositionOffset": [0, 2, 0]}]})");
    // The Ref turns false once the object is destroyed, so it can be tested afterwards, when the
    // plain reference would dangle.
    Ref<GameObject> fx = &o;
    run(8);  // 0.5 s
    ASSERT_TRUE(fx);
    EXPECT_EQ(fx->position(), (Vec3{1, 3, 1})) << "the offset is added once";
    if (c.has_light) {
      // The change is the multiplier times the time elapsed: after 0.5 s, -0.5 gives 0.75 and 2
      // gives 2.
      EXPECT_FLOAT_EQ(fx->get_component<Light>()->intensity, 1 + c.mult * 0.5f);
    }
    // Fifteen frames make 0.9375 s, just short of the life time of 1; the two after that reach
    // 1.0625 s.
    run(7);
    EXPECT_TRUE(fx);
    run(2);
    EXPECT_FALSE(fx) << "removed after its life time";
  }
}

TEST_F(Effects, PausedMatchKeepsItsEffects) {
  load(R"({"name": "A", "components": [{"type": "Des_Second", "DesTime": 0.5}]},
          {"name": "B", "components": [{"type": "Light"}, {"type": "ParticleSetting", "LifeTime": 0.5}]})");
  Ref<GameObject> a = w.engine().find("A"), b = w.engine().find("B");
  run(1);
  w.engine().set_time_scale(0);
  // Forty frames are 2.5 s of unscaled time, well past both limits of 0.5, so a timer that ignored
  // the time scale would remove the objects here.
  run(40);
  EXPECT_TRUE(a && b);
  // Only the single frame before the pause counts, which takes 0.5 / 16 = 0.03125 off the
  // intensity.
  EXPECT_FLOAT_EQ(b->get_component<Light>()->intensity, 1 - 0.5f / 16);
  w.engine().set_time_scale(1);
  // With the first frame this makes nine, or 0.5625 s of scaled time, just over the limit.
  run(8);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
}

TEST_F(Effects, RandomOrientationRepeatsWithTheSeed) {
  auto orientation = [&](std::uint64_t seed) {
    // Seeded before the load so that every random draw the scene makes, on waking or in its first
    // frame, starts from the same state.
    w.engine().random().seed(seed);
    GameObject& o = load(R"({"name": "FX", "components": [{"type": "ParticleSetting", "RandomRotation": true}]})");
    run(1);
    // Returned by value, because the next load replaces the scene this object belongs to.
    return o.rotation();
  };
  Quat a = orientation(3), b = orientation(3), c = orientation(4);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_NE(a, Quat::identity());
  // A rotation must be a unit quaternion, so the squares of its parts add up to 1.
  EXPECT_NEAR(a.x * a.x + a.y * a.y + a.z * a.z + a.w * a.w, 1, 1e-5);
}

TEST_F(Effects, KeepAliveObjectsSurviveSceneLoadsAndHoldersTrackTheLastWoken) {
  load(R"({"name": "Keep", "components": [{"type": "Single_Dondes"}, {"type": "ItemManager"}],
           "children": [{"name": "Child"}]},
          {"name": "Other", "components": [{"type": "ItemManager"}]})");
  // Both managers write the same holder as they wake, so the one later in the scene wins. When it
  // goes, the holder is left empty although the manager on "Keep" is still alive.
  EXPECT_EQ(ItemManager::instance.get(), w.engine().find("Other")->get_component<ItemManager>());
  run(1);
  w.add_scene("Next", R"({"objects": [{"name": "Fresh"}]})");
  w.load("Next");
  EXPECT_NE(w.engine().find("Keep"), nullptr);
  EXPECT_NE(w.engine().find("Keep/Child"), nullptr);
  EXPECT_EQ(w.engine().find("Other"), nullptr);
  EXPECT_FALSE(ItemManager::instance) << "the holder of the last woken one went with its scene";
  w.load("Next");
  EXPECT_NE(w.engine().find("Keep"), nullptr) << "survives every load, with no copy made";
  // The three are Keep, its Child and one Fresh; a second Keep or a Fresh left from the earlier
  // load would raise the count.
  EXPECT_EQ(w.engine().find_all_with_tag("Untagged").size(), 3u);
}

}  // namespace
}  // namespace flick::testing
