/*
 * Loads small scene texts through a test world and checks both outcomes: the values that reach a
 * component, and the exact error line when a text is faulty. One component describes a field of
 * each authored kind, so a single JSON object exercises the conversions. The fixture turns a
 * thrown fault into a string, which the tests compare whole. The shared journal shows whether a
 * component woke, so it has to be empty when a test begins.
 */
#include <gtest/gtest.h>

#include "platform/runtime/journal.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

enum class Mood { kCalm, kAngry };

// A component with one field of every kind a scene file can hold.
class Everything : public Component {
 public:
  bool flag = false;
  int count = 0;
  float speed = 0;
  std::string text;
  Mood mood = Mood::kCalm;
  Color tint;
  Vec3 offset;
  Quat turn;
  std::vector<int> numbers;
  std::vector<Ref<GameObject>> friends;
  Ref<GameObject> target;
  Ref<Recorder> recorder;
  TemplateRef spawn;
  TextAsset table;
  AnimationClipRef clip;
  // Registered with internal() instead of field(): a scene that sets it is refused, yet the
  // snapshot writes it, with the 42 given here.
  int hidden = 42;
  // These names are the keys a scene uses and the names its error lines quote, so renaming one
  // breaks the JSON and the expected texts below.
  static void describe(Describe<Everything>& d) {
    d.field("flag", &Everything::flag).field("count", &Everything::count).field("speed", &Everything::speed);
    d.field("text", &Everything::text).field("mood", &Everything::mood).field("tint", &Everything::tint);
    d.field("offset", &Everything::offset).field("turn", &Everything::turn).field("numbers", &Everything::numbers);
    d.field("friends", &Everything::friends).field("target", &Everything::target);
    d.field("recorder", &Everything::recorder).field("spawn", &Everything::spawn).field("table", &Everything::table);
    d.field("clip", &Everything::clip).internal("hidden", &Everything::hidden);
  }
};

}  // namespace
}  // namespace flick::testing

// The namespaces are closed around this line because the macro is used at global scope with a
// qualified name. Each pair ties an authored text to an enum value, so "Angry" gives 1, which is
// kAngry; the error for a wrong mood lists the names in this order.
FLICK_ENUM_NAMES(flick::testing::Mood, {"Calm", 0}, {"Angry", 1})

namespace flick::testing {
namespace {
FLICK_COMPONENT(Everything)

class SceneFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The journal is reached through a free function and outlives a fixture, so entries of an
    // earlier test would spoil the checks for an empty one.
    journal().clear();
    // The template and the table exist so that "spawn" and "table" have something to name; a name
    // without its asset is a load fault.
    w.add_template("Spark", R"({"object": {"name": "Spark"}})");
    w.assets().add_text("tables/t.csv", "a,b");
  }
  // Loads a scene made of `objects` and returns the loader's error line ("" when it loaded).
  std::string load_error(const std::string& objects) {
    try {
      // The argument is spliced between the brackets, so callers pass one or more objects
      // separated by commas and no brackets of their own. Adding the scene stands inside the try
      // too, so a throw from either call becomes the returned text.
      w.add_scene("Bad", R"({"objects": [)" + objects + "]}");
      w.load("Bad");
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  TestWorld w;
};

TEST_F(SceneFiles, EveryFieldKindLoadsFromItsAuthoredValue) {
  // The references point at objects that come later in the text, so they can only be resolved once
  // the whole scene is known. Stopping here on an error keeps the unchecked find("E") below from
  // using null.
  ASSERT_EQ(load_error(R"(
    {"name": "E", "components": [{"type": "Everything", "flag": true, "count": -3, "speed": 2.5, "text": "hi",
      "mood": "Angry", "tint": "#FF000080", "offset": [1, 2, 3], "turn": {"euler": [0, 90, 0]},
      "numbers": [1, 2], "friends": ["Pal[1]", "Pal"], "target": "Pal[1]/Deep", "recorder": "Rec",
      "spawn": "Spark", "table": "tables/t.csv", "clip": "shot"}]},
    {"name": "Pal"}, {"name": "Pal", "children": [{"name": "Deep"}]},
    {"name": "Rec", "components": [{"type": "Recorder"}]})"),
            "");
  auto* e = w.engine().find("E")->get_component<Everything>();
  EXPECT_TRUE(e->flag);
  EXPECT_EQ(e->count, -3);
  EXPECT_EQ(e->speed, 2.5f);
  EXPECT_EQ(e->mood, Mood::kAngry);
  // The last two digits of #FF000080 are the alpha: hex 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(e->tint.a, 128 / 255.f, 1e-6);
  EXPECT_EQ(e->offset, (Vec3{1, 2, 3}));
  EXPECT_NEAR(e->turn.yaw(), 90, 1e-3);
  EXPECT_EQ(e->numbers, (std::vector<int>{1, 2}));
  ASSERT_EQ(e->friends.size(), 2u);
  // An index counts siblings of the same name from 0, so "Pal[1]" is the second Pal, and a bare
  // "Pal" means the first, whose path is written "Pal[0]".
  EXPECT_EQ(e->friends[0]->path(), "Pal[1]");
  EXPECT_EQ(e->friends[1]->path(), "Pal[0]");
  EXPECT_EQ(e->target->path(), "Pal[1]/Deep");
  // A component reference is authored as the path of its object; the loader then takes the
  // component of the field's type from it.
  EXPECT_EQ(e->recorder.get(), w.engine().find("Rec")->get_component<Recorder>());
  EXPECT_EQ(e->spawn.name, "Spark");
  EXPECT_EQ(e->table->text, "a,b");
  EXPECT_EQ(e->clip.name, "shot");
  // The snapshot writes every registered field, internal ones too, references as paths.
  std::string snap = w.snapshot();
  for (const char* expected : {R"("target": "Pal[1]/Deep")", R"("hidden": 42)", R"("mood": "Angry")",
                               R"("spawn": "Spark")", R"("path": "Pal[1]/Deep")"})
    EXPECT_NE(snap.find(expected), std::string::npos) << expected;
}

TEST_F(SceneFiles, FaultsNameFileObjectPathAndFieldAndLoadNothing) {
  struct Case {
    const char* objects;
    const char* error;
  };
  // Each case holds one fault. The expected line grows with the depth of the fault: a bad list
  // element adds its index from 0, as in numbers[1], a bad key of the object itself has no
  // component name, and an object without a name is placed at "(top level)".
  const Case cases[] = {
      {R"({"name": "A", "components": [{"type": "Nope"}]})", "Bad.scene: A: Nope: unknown component type"},
      {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Everything", "cuont": 1}]}]})",
       "Bad.scene: A/B: Everything.cuont: unknown field"},
      {R"({"name": "A", "components": [{"type": "Everything", "hidden": 1}]})",
       "Bad.scene: A: Everything.hidden: this field cannot be authored"},
      {R"({"name": "A", "components": [{"type": "Everything", "count": "3"}]})",
       "Bad.scene: A: Everything.count: expected an integer, got \"3\""},
      {R"({"name": "A", "components": [{"type": "Everything", "count": 1.5}]})",
       "Bad.scene: A: Everything.count: expected an integer, got 1.5"},
      {R"({"name": "A", "components": [{"type": "Everything", "mood": "Happy"}]})",
       "Bad.scene: A: Everything.mood: expected one of Calm, Angry, got \"Happy\""},
      {R"({"name": "A", "components": [{"type": "Everything", "target": "Ghost"}]})",
       "Bad.scene: A: Everything.target: no object at path \"Ghost\""},
      {R"({"name": "A", "components": [{"type": "Everything", "recorder": "A"}]})",
       "Bad.scene: A: Everything.recorder: the object \"A\" has no Recorder component"},
      {R"({"name": "A", "components": [{"type": "Everything", "numbers": [1, "x"]}]})",
       "Bad.scene: A: Everything.numbers[1]: expected an integer, got \"x\""},
      {R"({"name": "A", "components": [{"type": "Everything", "table": "tables/none.csv"}]})",
       "Bad.scene: A: Everything.table: no text asset \"tables/none.csv\""},
      {R"({"name": "A", "components": [{"type": "Everything", "spawn": "Nothing"}]})",
       "Bad.scene: A: Everything.spawn: template \"Nothing\" does not exist (/templates/Nothing.template)"},
      {R"({"name": "A", "position": [1, 2]})", "Bad.scene: A: position: expected [x, y, z]"},
      {R"({"name": "A", "colour": 1})", "Bad.scene: A: colour: unknown key of an object"},
      {R"({"name": "A", "generated_by": true})",
       "Bad.scene: A: generated_by: expected a text (the script that writes the object)"},
      {R"({"tag": "x"})", "Bad.scene: (top level): every object needs a \"name\" text"},
  };
  for (const Case& c : cases) {
    std::string error;
    try {
      // A valid object with a Recorder goes ahead of the faulty one. A loader that built or woke
      // objects while still reading would leave First behind, and the journal or the object count
      // would show it.
      w.add_scene("Bad", std::string(R"({"objects": [{"name": "First", "components": [{"type": "Recorder"}]}, )") +
                             c.objects + "]}");
      w.load("Bad");
    } catch (const std::exception& e) {
      error = e.what();
    }
    EXPECT_EQ(error, c.error) << c.objects;
    EXPECT_TRUE(journal().empty()) << "nothing of a broken scene wakes: " << c.objects;
    EXPECT_EQ(w.engine().object_count(), 0u);
  }
}

TEST_F(SceneFiles, TheScriptThatWritesAFileOrAnObjectIsNamedForPeopleAndIgnored) {
  w.add_scene("Made", R"({"generated_by": "scripts/make-a.py", "comment": "x", "objects": [
      {"name": "Part", "generated_by": "scripts/make-b.py", "children": [{"name": "Inner"}]}]})");
  w.load("Made");
  EXPECT_NE(w.engine().find("Part/Inner"), nullptr);
  std::string error;
  try {
    // A list where a text is expected, at the level of the file: the error line therefore has no
    // object path between the file name and the key.
    w.add_scene("Bad", R"({"generated_by": ["scripts/make-a.py"], "objects": []})");
    w.load("Bad");
  } catch (const std::exception& e) {
    error = e.what();
  }
  EXPECT_EQ(error, "Bad.scene: generated_by: expected a text (the script that writes the file)");
}

TEST_F(SceneFiles, ValidationReportsEveryBrokenFileOfTheAssetsFolder) {
  w.add_scene("Good", R"({"objects": [{"name": "A", "components": [{"type": "Recorder"}]}]})");
  // Adding a broken template does not throw here; its fault comes out of validate_assets(), as a
  // returned line and not as an exception.
  w.add_template("Broken", R"({"object": {"name": "Broken", "components": [{"type": "Everything", "count": true}]}})");
  auto faults = w.engine().validate_assets();
  // Exactly one fault also means that Good and the fixture's Spark passed.
  ASSERT_EQ(faults.size(), 1u);
  EXPECT_EQ(faults[0], "Broken.template: Broken: Everything.count: expected an integer, got true");
  EXPECT_TRUE(journal().empty()) << "validation wakes nothing";
}

}  // namespace
}  // namespace flick::testing
