// match_fixture.h — a small match scene on real physics for the match tests: the controller with
// every reference set, a ground slab (top at y = 0), a goal trigger well ahead, a plain wall, the
// spawn marker one unit above the ground, the camera pair, a player with a "shot" clip and the
// three panels with their labels. The ball uses the factors of the flick examples (SidePower 2,
// UpPower 3, HitPower 5) and a mass of 1 with no drag, so a force F changes its speed by F × 0.02.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "backends/bullet/bullet_world.h"
#include "match/FlickBall.h"
#include "match/Game.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/ui_label.h"
#include "support/test_world.h"

namespace flick::testing {

inline constexpr const char* kMatchScene = R"({"objects": [
  {"name": "ScripBox", "components": [{"type": "Game", "Ani_Player": "Player", "NEWOB": "UI_OVER/NEWOB",
    "EF_GOAL": "T_Goal", "EF_NOGOAL": "T_NoGoal", "Ball_Ob": "T_Ball", "Ball_Start_Pos": "Spawn",
    "Follow_Script": "Holder", "CamS1": "Cam", "UI_GAME": "UI_GAME", "UI_PAUSE": "UI_PAUSE", "UI_OVER": "UI_OVER",
    "Label_INGAME_SCORE": "UI_GAME/Score", "Label_INGAME_REMAIN": "UI_GAME/Remain", "Label_INGAME_HIT": "UI_GAME/Hit",
    "Label_OVER_SCORE": "UI_OVER/Score", "remain_ball_int": 3, "remain_hit_int": 2}]},
  {"name": "Frames", "components": [{"type": "FrameManager"}]},
  {"name": "Ground", "tag": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
  {"name": "GoalBox", "tag": "Goal", "position": [0, 1, 30], "components": [{"type": "BoxCollider", "size": [4, 2, 2], "is_trigger": true}]},
  {"name": "Wall", "position": [20, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 1]}]},
  {"name": "Spawn", "position": [0, 1, 0]},
  {"name": "Holder", "components": [{"type": "Follow_Go"}]},
  {"name": "Cam", "position": [0, 5, -10], "components": [{"type": "SmoothFollow"}]},
  {"name": "Player", "components": [{"type": "AnimationPlayer", "play_on_start": "idle",
    "clips": [{"name": "idle", "length": 1, "loop": true}, {"name": "shot", "length": 0.5}]}]},
  {"name": "UI_GAME", "active": false, "children": [
    {"name": "Score", "components": [{"type": "UILabel"}]},
    {"name": "Remain", "components": [{"type": "UILabel"}]},
    {"name": "Hit", "components": [{"type": "UILabel"}]}]},
  {"name": "UI_PAUSE", "active": false},
  {"name": "UI_OVER", "active": false, "children": [
    {"name": "Score", "components": [{"type": "UILabel"}]},
    {"name": "NEWOB", "active": false}]}
]})";

inline constexpr const char* kBallTemplate = R"({"object": {"name": "Ball", "tag": "Ball", "components": [
  {"type": "Rigidbody", "mass": 1, "drag": 0, "angular_drag": 0, "use_gravity": false},
  {"type": "SphereCollider", "radius": 0.25},
  {"type": "FlickBall", "SidePower": 2, "UpPower": 3, "HitPower": 5,
   "EF_MOVE": "T_Move", "EF_Flick": "T_Flick", "EF_IMPACT": "T_Impact"}]}})";

// Records trace events as "EVENT ARGS".
class TraceRecorder : public Trace {
 public:
  std::vector<std::string> events;
  void event(std::string_view name, std::string_view args) override {
    events.push_back(std::string(name) + (args.empty() ? "" : " " + std::string(args)));
  }
  int count(const std::string& e) const { return static_cast<int>(std::count(events.begin(), events.end(), e)); }
};

class MatchTest : public ::testing::Test {
 protected:
  static constexpr std::int64_t kFrame = 16'667;  // one 60 Hz frame

  explicit MatchTest(std::string assets_root = {}) : w(std::move(assets_root)) {
    w.use_physics(make_bullet_world());
    // The shipped scenes take their identifiers from the shipped settings.
    if (!w.assets().root().empty()) w.settings().load_file(w.assets().root() + "/settings.json", nullptr);
    w.settings().set("store_key", "test key");
    w.engine().set_trace(&trace);
    w.add_scene("Match", kMatchScene);
    w.add_template("T_Ball", kBallTemplate);
    auto effect = [&](const char* name, const char* seconds) {
      w.add_template(name, std::string(R"({"object": {"name": ")") + name +
                               R"(", "components": [{"type": "Des_Second", "DesTime": )" + seconds + "}]}}");
    };
    effect("T_Move", "0.5");
    effect("T_Flick", "0.5");
    effect("T_Impact", "0.5");
    effect("T_Goal", "1");
    effect("T_NoGoal", "1");
  }

  Engine& engine() { return w.engine(); }
  Input& input() { return w.engine().input(); }
  void frame(std::int64_t micros = kFrame) {
    engine().run_frame(micros);
    input().begin_frame();
  }
  void frames(int n, std::int64_t micros = kFrame) {
    for (int i = 0; i < n; ++i) frame(micros);
  }
  // Runs 60 Hz frames until `seconds` of unscaled time have passed.
  void run(double seconds) {
    double end = engine().unscaled_time() + seconds;
    while (engine().unscaled_time() + 1e-9 < end) frame();
  }
  // Loads the match and runs until its first ball takes input (3 s, then 0.5 s).
  void start_match(int balls = 3) {
    w.load("Match");
    engine().find("ScripBox")->get_component<Game>()->remain_ball_int = balls;
    run(3.55);
    ASSERT_NE(ball(), nullptr);
    ASSERT_TRUE(ball()->ready());
  }
  FlickBall* ball() { return engine().find_object_of_type<FlickBall>(); }
  Rigidbody* body() { return ball()->game_object().get_component<Rigidbody>(); }
  GameObject* object(const char* path) { return engine().find(path); }
  bool shown(const char* path) {
    GameObject* o = engine().find(path);
    return o != nullptr && o->active();
  }
  // The object at a path of names, shown or hidden.
  GameObject* any(const std::string& path) {
    const std::vector<GameObject*>* level = &engine().roots();
    GameObject* found = nullptr;
    std::size_t start = 0;
    while (start <= path.size()) {
      std::size_t slash = path.find('/', start);
      std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
      found = nullptr;
      for (GameObject* o : *level)
        if (o->alive() && o->name() == part) found = o;
      if (!found || slash == std::string::npos) return found;
      level = &found->children();
      start = slash + 1;
    }
    return found;
  }
  std::string label(const char* path) {
    GameObject* o = any(path);
    return o && o->get_component<UILabel>() ? o->get_component<UILabel>()->text()
                                            : "(no label at " + std::string(path) + ")";
  }
  // A swipe from press to release, `between` frames apart, each `micros` long.
  void swipe(Vec2 from, Vec2 to, int between = 4, std::int64_t micros = kFrame) {
    input().pointer_down(from);
    frame(micros);
    frames(between - 1, micros);
    input().pointer_up(to);
    frame(micros);
  }
  // Log lines after the match's own start-up lines, in order.
  std::vector<std::string> lines_since(std::size_t from) {
    return std::vector<std::string>(w.log().begin() + static_cast<long>(from), w.log().end());
  }
  // Drops the ball onto the ground: a miss a moment later.
  void drop_ball() { body()->set_use_gravity(true); }

  TraceRecorder trace;
  TestWorld w;
};

}  // namespace flick::testing
