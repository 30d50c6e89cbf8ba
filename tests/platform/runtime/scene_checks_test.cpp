// Checks of authored files: every fault reported with its place, nesting limits, numbers beyond
// the float range, the start-up check through templates, and the cap on live objects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/process.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

class Knobs : public Component {
 public:
  int count = 0;
  float speed = 0;
  Vec3 offset;
  Ref<GameObject> target;
  TemplateRef spawn;
  std::vector<int> numbers;
  static void describe(Describe<Knobs>& d) {
    d.field("count", &Knobs::count).field("speed", &Knobs::speed).field("offset", &Knobs::offset);
    d.field("target", &Knobs::target).field("spawn", &Knobs::spawn).field("numbers", &Knobs::numbers);
  }
};
FLICK_COMPONENT(Knobs)

// Counts the components of its type made, and the wakes.
class Tally : public Component {
 public:
  static inline int made = 0, woken = 0;
  Tally() { ++made; }
  void wake() override { ++woken; }
  static void describe(Describe<Tally>&) {}
};
FLICK_COMPONENT(Tally)

// Clones its own template twice every frame.
class Breeder : public Component {
 public:
  TemplateRef self;
  void update() override {
    engine().instantiate(self);
    engine().instantiate(self);
  }
  static void describe(Describe<Breeder>& d) { d.field("self", &Breeder::self); }
};
FLICK_COMPONENT(Breeder)

// Counts how many of it were ever made, so that a test can tell a refused clone was never built.
class Counted : public Component {
 public:
  static inline int made = 0;
  Counted() { ++made; }
  static void describe(Describe<Counted>&) {}
};
FLICK_COMPONENT(Counted)

// Clones `what` `per_frame` times in every frame.
class Burst : public Component {
 public:
  TemplateRef what;
  int per_frame = 0;
  void update() override {
    for (int i = 0; i < per_frame; ++i) engine().instantiate(what);
  }
  static void describe(Describe<Burst>& d) { d.field("what", &Burst::what).field("per_frame", &Burst::per_frame); }
};
FLICK_COMPONENT(Burst)

void write_file(const std::string& path, const std::string& text) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string repeat(const std::string& s, int n) {
  std::string out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// `levels` objects, each the only child of the one above.
std::string nested_objects(int levels) {
  return R"({"objects": [)" + repeat(R"({"name": "A", "children": [)", levels - 1) + R"({"name": "A"})" +
         repeat("]}", levels - 1) + "]}";
}

// A Knobs.numbers value nested `levels` arrays deep.
std::string nested_value(int levels) {
  return R"({"objects": [{"name": "A", "components": [{"type": "Knobs", "numbers": )" + repeat("[", levels) +
         repeat("]", levels) + "}]}]}";
}

TEST(SceneChecks, ValidationReportsEveryFaultOfEveryFileWithItsPlace) {
  TempDir dir;
  write_file(dir.file("settings.json"), R"({"store_key": "k"})");
  // Game components, so that the game's own binary knows every type.
  write_file(dir.file("scenes/Two.scene"), R"({"objects": [
    {"name": "A", "components": [{"type": "Nope"},
      {"type": "Game", "remain_ball_int": "x", "remain_bal_int": 1, "CamS1": "Ghost"}]},
    {"name": "B", "position": [1e39, -1e39, 0],
     "components": [{"type": "SmoothFollow", "distance": 1e39}, {"type": "Game", "Ball_Ob": "Missing"}]},
    {"tag": "no name"}]})");
  write_file(dir.file("templates/T.template"), R"({"object": {"name": "T", "active": 1,
      "components": [{"type": "Game", "remain_hit_int": true}, {"type": "SmoothFollow", "height": [1]}]}})");
  TestWorld w(dir.path());
  const std::string scene = dir.file("scenes/Two.scene"), templ = dir.file("templates/T.template");
  std::vector<std::string> expected = {
      templ + ": T: active: expected true or false",
      templ + ": T: Game.remain_hit_int: expected an integer, got true",
      templ + ": T: SmoothFollow.height: expected a number, got [1]",
      scene + ": A: Nope: unknown component type",
      scene + ": A: Game.remain_bal_int: unknown field",
      scene + ": B: position: number out of range for a float: 1e+39",
      scene + ": (top level): every object needs a \"name\" text",
      scene + ": A: Game.remain_ball_int: expected an integer, got \"x\"",
      scene + ": B: SmoothFollow.distance: number out of range: 1e+39",
      scene + ": B: Game.Ball_Ob: template \"Missing\" does not exist (" + dir.file("templates/Missing.template") + ")",
      scene + ": A: Game.CamS1: no object at path \"Ghost\"",
  };
  EXPECT_EQ(w.engine().validate_assets(), expected);

  // The command line prints each of them and exits 2; without the broken files it exits 0.
  ProcessResult r = run_process(std::string(FLICKGAME_BINARY) + " --validate --assets " + dir.path());
  EXPECT_EQ(r.exit_code, 2);
  for (const std::string& fault : expected)
    EXPECT_NE(r.output.find("error: " + fault + "\n"), std::string::npos) << fault;
  EXPECT_NE(r.output.find("1 scenes, 1 templates, 11 faults"), std::string::npos) << r.output;
  std::filesystem::remove(dir.file("scenes/Two.scene"));
  std::filesystem::remove(dir.file("templates/T.template"));
  EXPECT_EQ(run_process(std::string(FLICKGAME_BINARY) + " --validate --assets " + dir.path()).exit_code, 0);
}

TEST(SceneChecks, NestingBeyondTheLimitsIsAFaultNamingThePlaceNeverAStackOverflow) {
  struct Case {
    std::string text;
    std::string error;  // "" when the file must load
  };
  const std::string deep_path = repeat("A/", 255) + "A";
  const Case cases[] = {
      {nested_objects(256), ""},
      {nested_objects(257), "F.scene: " + deep_path + ": children: objects nested deeper than 256 levels"},
      {nested_objects(13000), "F.scene: " + deep_path + ": children: objects nested deeper than 256 levels"},
      {nested_value(64), "loads, then fails as a value of the wrong kind"},
      {nested_value(65), "F.scene: A: Knobs.numbers: value nested deeper than 64 levels"},
      {nested_value(200000), "F.scene: A: Knobs.numbers: value nested deeper than 64 levels"},
      {R"({"objects": [{"name": "A", "tag": )" + repeat("[", 200000) + repeat("]", 200000) + "}]}",
       "F.scene: A: tag: expected a text"},
      {repeat("[", 200000) + repeat("]", 200000), "F.scene: (top level): expected a JSON object"},
      // A member after a deep one: the parsed object grows and copies what it holds.
      {R"({"comment": )" + repeat("{\"a\": ", 200000) + "1" + repeat("}", 200000) + R"(, "objects": []})", ""},
      {R"({"objects": [{"name": "A", "components": [{"type": "Knobs", "numbers": )" + repeat("[", 200000) +
           repeat("]", 200000) + R"(, "count": 1}]}]})",
       "F.scene: A: Knobs.numbers: value nested deeper than 64 levels"},
  };
  for (const Case& c : cases) {
    TestWorld w;
    std::string error;
    auto desc = parse_scene_text("F", "F.scene", c.text, &error);
    if (c.error.rfind("loads", 0) == 0) {
      ASSERT_TRUE(desc) << error;
      w.assets().add_scene(desc);
      EXPECT_FALSE(w.engine().load_scene_now("F", &error));
      EXPECT_EQ(error.rfind("F.scene: A: Knobs.numbers[0]: expected an integer, got [[[", 0), 0u) << error;
      continue;
    }
    EXPECT_EQ(error, c.error) << c.text.substr(0, 80);
    if (!desc) continue;
    w.assets().add_scene(desc);
    EXPECT_TRUE(w.engine().load_scene_now("F", &error)) << error;
  }
}

TEST(SceneChecks, TheStartUpCheckBuildsEveryTemplateTheSceneReachesThroughOtherTemplates) {
  TestWorld w;
  w.add_scene("S", R"({"objects": [{"name": "Box", "components": [{"type": "Knobs", "spawn": "First"}]}]})");
  w.add_template("First", R"({"object": {"name": "First", "components": [{"type": "Knobs", "spawn": "Second"}]}})");
  w.add_template("Second", R"({"object": {"name": "Second", "components": [{"type": "Knobs", "spawn": "First"}]}})");
  std::string error;
  EXPECT_TRUE(w.engine().check_scene("S", &error)) << error << " (a cycle of templates is fine)";
  // Second is rewritten to name a template that is broken: only building Second shows it.
  w.add_template("Second", R"({"object": {"name": "Second", "components": [{"type": "Knobs", "spawn": "Third"}]}})");
  w.add_template("Third", R"({"object": {"name": "Third", "components": [{"type": "Knobs", "target": "Ghost"}]}})");
  EXPECT_FALSE(w.engine().check_scene("S", &error));
  EXPECT_EQ(error, "Third.template: Third: Knobs.target: no object at path \"Ghost\"");
  EXPECT_EQ(w.engine().object_count(), 0u) << "the check leaves nothing in the world";
}

TEST(SceneChecks, TheSceneTheCheckMadeIsTheOneLoadedAndNothingWakesBefore) {
  TestWorld w;
  w.add_scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Tally"}]},
                                   {"name": "B", "components": [{"type": "Tally"}]}]})");
  w.add_scene("T", R"({"objects": [{"name": "C", "components": [{"type": "Tally"}]}]})");
  Tally::made = Tally::woken = 0;
  std::string error;
  ASSERT_TRUE(w.engine().check_scene("S", &error)) << error;
  EXPECT_EQ(Tally::made, 2);
  EXPECT_EQ(Tally::woken, 0);
  ASSERT_TRUE(w.engine().load_scene_now("S", &error)) << error;
  EXPECT_EQ(Tally::made, 2) << "the load takes what the check made";
  EXPECT_EQ(Tally::woken, 2);
  EXPECT_EQ(w.engine().object_count(), 2u);
  // A check of one scene followed by the load of another makes the other afresh.
  ASSERT_TRUE(w.engine().check_scene("S", &error)) << error;
  ASSERT_TRUE(w.engine().load_scene_now("T", &error)) << error;
  EXPECT_EQ(Tally::made, 5);
  EXPECT_EQ(w.engine().object_count(), 1u);
  EXPECT_EQ(w.engine().find("C")->name(), "C");
}

TEST(SceneChecks, ARunWhoseBallTemplateNamesAMissingTemplateDoesNotStart) {
  // The shipped assets without the ball's movement effect, which only the ball template names.
  TempDir dir;
  std::filesystem::copy(FLICK_ASSETS_DIR, dir.file("assets"), std::filesystem::copy_options::recursive);
  std::filesystem::remove(dir.file("assets/templates/EF_MOVE.template"));
  const std::string run = std::string(FLICKGAME_BINARY) + " --headless --assets " + dir.file("assets") + " --prefs " +
                          dir.file("p.db") + " --seed 1 ";
  for (const std::string& args : {std::string("--scene Match --frames 1"), std::string("--autoplay --seconds 300")}) {
    ProcessResult r = run_process(run + args);
    EXPECT_EQ(r.exit_code, 2) << args << "\n" << r.output;
    EXPECT_NE(r.output.find("Ball.template: Ball: FlickBall.EF_MOVE: template \"EF_MOVE\" does not exist"),
              std::string::npos)
        << r.output;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.file("p.db"))) << "a run that does not start leaves the store alone";
}

TEST(SceneChecks, ClonesBeyondTheLiveObjectCapAreRefusedWithOneErrorLinePerFrame) {
  TestWorld w;
  w.settings().set("max_live_objects", "40");
  w.add_template("Egg", R"({"object": {"name": "Egg", "components": [{"type": "Breeder", "self": "Egg"}]}})");
  w.engine().instantiate(w.template_ref("Egg"));
  w.run_frames(12);
  EXPECT_LE(w.engine().object_count(), 40u);
  EXPECT_GE(w.engine().object_count(), 20u);
  std::size_t refusals = 0;
  for (const std::string& line : w.log()) {
    ASSERT_EQ(line.rfind("error: clone of \"Egg\" refused: ", 0), 0u) << line;
    EXPECT_NE(line.find("at most 40 (setting max_live_objects)"), std::string::npos) << line;
    ++refusals;
  }
  // The population triples each frame (3, 9, 27) and passes 40 in the fourth: one line for each
  // frame from then on.
  EXPECT_EQ(refusals, 12u - 3u);
}

TEST(SceneChecks, AClonePastTheCapOrTheFramesBudgetIsRefusedBeforeAnyOfItIsMade) {
  // A template of three objects: refused whole when it does not fit, and none of it is built.
  const std::string trio =
      R"({"object": {"name": "Trio", "components": [{"type": "Counted"}],
          "children": [{"name": "A", "components": [{"type": "Counted"}]}, {"name": "B"}]}})";
  {
    TestWorld w;
    w.settings().set("max_live_objects", "5");
    w.add_template("Trio", trio);
    Counted::made = 0;
    ASSERT_NE(w.engine().instantiate(w.template_ref("Trio")), nullptr);
    EXPECT_EQ(w.engine().instantiate(w.template_ref("Trio")), nullptr);  // 3 + 3 > 5
    EXPECT_EQ(Counted::made, 2);
    EXPECT_EQ(w.engine().object_count(), 3u);
    EXPECT_EQ(w.log(), (std::vector<std::string>{
                           "error: clone of \"Trio\" refused: 3 live objects, at most 5 (setting max_live_objects)"}));
  }
  // Past the frame's budget, clones wait for the next frame's: the population grows by at most
  // the budget a frame, one error line a frame.
  TestWorld w;
  w.add_template("Trio", trio);
  w.add_scene("Burst",
              R"({"objects": [{"name": "Gun", "components": [{"type": "Burst", "what": "Trio", "per_frame": 200}]}]})");
  w.load("Burst");
  Counted::made = 0;
  const std::size_t budget = Engine::kMaxClonedObjectsPerFrame;
  for (std::size_t frame = 1; frame <= 3; ++frame) {
    w.run_frames(1);
    EXPECT_EQ(w.engine().object_count(), 1 + frame * (budget / 3 * 3)) << frame;
  }
  EXPECT_EQ(Counted::made, static_cast<int>(3 * (budget / 3) * 2));
  const std::vector<std::string> errors = w.log();
  ASSERT_EQ(errors.size(), 3u) << ::testing::PrintToString(errors);
  for (const std::string& line : errors)
    EXPECT_EQ(line, "error: clone of \"Trio\" refused: " + std::to_string(budget / 3 * 3) +
                        " objects cloned in this frame, at most " + std::to_string(budget) + " a frame");
}

// Clones look for their template's named assets once: the answer is kept, so a clone storm
// does not ask the disk for the same file each time (and one failed look is not a missing file).
TEST(SceneChecks, ANamedAssetFoundOnceIsNotLookedForOnDiskAgain) {
  TempDir dir;
  write_file(dir.file("materials/ball.material"), R"({"color": [1, 1, 1, 1]})");
  TestWorld w(dir.path());
  w.add_template(
      "Ball",
      R"({"object": {"name": "Ball", "components": [{"type": "MeshRenderer", "shape": "Sphere", "material": "ball"}]}})");
  ASSERT_NE(w.engine().instantiate(w.template_ref("Ball")), nullptr) << ::testing::PrintToString(w.log());
  std::filesystem::rename(dir.file("materials"), dir.file("gone"));
  EXPECT_NE(w.engine().instantiate(w.template_ref("Ball")), nullptr) << ::testing::PrintToString(w.log());
  EXPECT_TRUE(w.log().empty()) << w.log().front();
  // A name never found is still looked for, and still an error.
  w.add_template(
      "Odd",
      R"({"object": {"name": "Odd", "components": [{"type": "MeshRenderer", "shape": "Sphere", "material": "odd"}]}})");
  EXPECT_EQ(w.engine().instantiate(w.template_ref("Odd")), nullptr);
  ASSERT_EQ(w.log().size(), 1u);
  EXPECT_NE(w.log()[0].find("no material named \"odd\""), std::string::npos) << w.log()[0];
}

}  // namespace
}  // namespace flick::testing
