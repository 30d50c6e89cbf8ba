// Authored values taken from the settings file, fixed-length arrays and arrays of records.
#include <gtest/gtest.h>

#include <array>
#include <nlohmann/json.hpp>

#include "support/test_world.h"

namespace flick::testing {
namespace {

// Scene files and settings write these values as the names given to FLICK_ENUM_NAMES below, not as
// numbers.
enum class Level { kEasy, kHard };

// A nested record: a plain struct with described fields.
struct EventClass {
  std::string name;
  int count = 0;
  // The braces make both flags false when a record leaves them out.
  std::array<bool, 2> flags{};
  // Written in the scene as an object path; when left out it stays empty and the snapshot shows
  // null.
  Ref<GameObject> where;
  // Only keys described here are accepted in a record: the misspelt cuont in the fault table is
  // reported as an unknown field.
  static void describe(RecordDescribe<EventClass>& d) {
    d.field("name", &EventClass::name).field("count", &EventClass::count).field("flags", &EventClass::flags);
    d.field("where", &EventClass::where);
  }
};

// Holds one field of each kind the loader has to fill: plain scalars, an enum, a growing list,
// fixed arrays, and records in both sorts of array.
class Authored : public Component {
 public:
  int lives = 0;
  float speed = 0;
  double precise = 0;
  bool on = false;
  std::string link;
  Level level = Level::kEasy;
  std::vector<std::string> ids;
  // Needs the braces: without them a scene that omits weights would leave the floats unset, and
  // the snapshot test expects [0, 0, 0].
  std::array<float, 3> weights{};
  std::array<std::string, 2> names;
  std::array<bool, 2> switches{};
  std::vector<EventClass> events;
  // A fixed array must be given in full, so a scene that names pair lists two records, if need be
  // an empty {}.
  std::array<EventClass, 2> pair;
  static void describe(Describe<Authored>& d) {
    d.field("lives", &Authored::lives).field("speed", &Authored::speed).field("precise", &Authored::precise);
    d.field("on", &Authored::on).field("link", &Authored::link).field("level", &Authored::level);
    d.field("ids", &Authored::ids).field("weights", &Authored::weights).field("names", &Authored::names);
    d.field("switches", &Authored::switches).field("events", &Authored::events).field("pair", &Authored::pair);
  }
};

}  // namespace
}  // namespace flick::testing

// Stands at global scope with the type's full name, hence the closed and reopened namespaces
// around it. The numbers must match the enumerators: kEasy is 0 and kHard is 1.
FLICK_ENUM_NAMES(flick::testing::Level, {"Easy", 0}, {"Hard", 1})

namespace flick::testing {
namespace {
FLICK_COMPONENT(Authored)

class AuthoredValues : public ::testing::Test {
 protected:
  // Settings are stored as text, and the kind of the field that asks decides how the text is read.
  // The same "2.5" is good for speed and a fault for lives.
  void SetUp() override {
    w.settings().set("lives", "3");
    w.settings().set("speed", "2.5");
    w.settings().set("precise", "-0.125");
    w.settings().set("on", "true");
    w.settings().set("link", "https://example.invalid/page");
    w.settings().set("level", "Hard");
    w.settings().set("second_id", "unit-2");
    w.settings().set("word", "three");
    // Larger than the greatest float, about 3.4e38, though a double could hold it; it must be
    // refused for a float field and not turn into infinity.
    w.settings().set("huge", "1e39");
  }
  // Loads one object with an Authored component holding `fields`; the loader's error ("" if none).
  std::string load(const std::string& fields) {
    // The loader reports faults by throwing, and the message is handed back as a plain string so
    // that a table row can compare it whole. The fields are pasted in after a comma, so they must
    // be neither empty nor end in a comma. Adding S again replaces its earlier text, which lets
    // one test load many variants.
    try {
      w.add_scene("S", R"({"objects": [{"name": "A", "components": [{"type": "Authored", )" + fields +
                           R"(}]}, {"name": "Spot"}]})");
      w.load("S");
    } catch (const std::exception& e) {
      return e.what();
    }
    return "";
  }
  // Dereferences the lookup unchecked, so call it only after a load that succeeded, and again
  // after each new load.
  Authored& authored() { return *w.engine().find("A")->get_component<Authored>(); }
  TestWorld w;
};

TEST_F(AuthoredValues, ASettingGivesAnyScalarFieldOrArrayElementItsValueWhenTheSceneIsMade) {
  const std::string fields =
      R"("lives": {"setting": "lives"}, "speed": {"setting": "speed"}, "precise": {"setting": "precise"},
         "on": {"setting": "on"}, "link": {"setting": "link"}, "level": {"setting": "level"},
         "ids": ["unit-1", {"setting": "second_id"}], "weights": [1, {"setting": "speed"}, 3])";
  // Must be an ASSERT: after a failed load, authored() could dereference null.
  ASSERT_EQ(load(fields), "");
  Authored& a = authored();
  EXPECT_EQ(a.lives, 3);
  EXPECT_EQ(a.speed, 2.5f);
  // The decimals used here, 2.5 and -0.125, are exact in binary, so plain equality holds.
  EXPECT_EQ(a.precise, -0.125);
  EXPECT_TRUE(a.on);
  EXPECT_EQ(a.link, "https://example.invalid/page");
  EXPECT_EQ(a.level, Level::kHard);
  EXPECT_EQ(a.ids, (std::vector<std::string>{"unit-1", "unit-2"}));
  EXPECT_EQ(a.weights, (std::array<float, 3>{1, 2.5f, 3}));
  // The value is read when the scene is made, so a changed setting shows in the next load.
  w.settings().set("lives", "7");
  // Loads the stored scene text again through the world itself; only the setting differs from the
  // first time.
  w.load("S");
  EXPECT_EQ(authored().lives, 7);
}

TEST_F(AuthoredValues, AnUnknownSettingOrAValueOfTheWrongKindIsAFaultInItsField) {
  struct Case {
    const char* fields;
    const char* error;
  };
  // A message names the scene, the object, then component and field, with an index for an array
  // element. Conversion is strict: "2.5" is not cut down to 2 for an integer, and "3" does not
  // count as true.
  const Case cases[] = {
      {R"("lives": {"setting": "nope"})", "S.scene: A: Authored.lives: no setting named \"nope\" in the settings file"},
      {R"("lives": {"setting": "word"})",
       "S.scene: A: Authored.lives: setting \"word\" is \"three\", expected an integer"},
      {R"("lives": {"setting": "speed"})",
       "S.scene: A: Authored.lives: setting \"speed\" is \"2.5\", expected an integer"},
      {R"("on": {"setting": "lives"})", "S.scene: A: Authored.on: setting \"lives\" is \"3\", expected true or false"},
      {R"("speed": {"setting": "huge"})",
       "S.scene: A: Authored.speed: setting \"huge\" is \"1e39\", expected a number"},
      {R"("level": {"setting": "word"})",
       "S.scene: A: Authored.level: setting \"word\" is \"three\", expected one of Easy, Hard"},
      {R"("ids": ["a", {"setting": "nope"}])",
       "S.scene: A: Authored.ids[1]: no setting named \"nope\" in the settings file"},
      {R"("lives": {"setting": 3})",
       "S.scene: A: Authored.lives: expected {\"setting\": \"NAME\"} with a text NAME, got {\"setting\":3}"},
  };
  for (const Case& c : cases) EXPECT_EQ(load(c.fields), c.error) << c.fields;
}

TEST_F(AuthoredValues, FixedArraysAndRecordArraysLoadAndShowInTheSnapshot) {
  // A setting may also stand inside a record, as pair[0].count shows by becoming 3.
  ASSERT_EQ(load(R"("names": ["left", "right"], "switches": [true, false],
                    "events": [{"name": "goal", "count": 2, "flags": [false, true], "where": "Spot"}, {"name": "miss"}],
                    "pair": [{"count": {"setting": "lives"}}, {"name": "b"}])"),
            "");
  Authored& a = authored();
  EXPECT_EQ(a.names, (std::array<std::string, 2>{"left", "right"}));
  EXPECT_EQ(a.switches, (std::array<bool, 2>{true, false}));
  ASSERT_EQ(a.events.size(), 2u);
  EXPECT_EQ(a.events[0].name, "goal");
  EXPECT_EQ(a.events[0].count, 2);
  EXPECT_EQ(a.events[0].flags, (std::array<bool, 2>{false, true}));
  // Spot comes after A in the scene file, so the path can be resolved only once all the objects
  // have been made.
  EXPECT_EQ(a.events[0].where.get(), w.engine().find("Spot"));
  EXPECT_EQ(a.events[1].count, 0) << "a record field left out keeps its default";
  EXPECT_EQ(a.pair[0].count, 3);
  EXPECT_EQ(a.pair[1].name, "b");

  auto snap = nlohmann::json::parse(w.snapshot());
  const auto& fields = snap["objects"][0]["components"][0]["fields"];
  EXPECT_EQ(fields["names"], nlohmann::json::parse(R"(["left", "right"])"));
  // The scene never mentions weights, yet the snapshot writes the field with its default.
  EXPECT_EQ(fields["weights"], nlohmann::json::parse("[0, 0, 0]"));
  EXPECT_EQ(fields["events"][0],
            nlohmann::json::parse(R"({"name": "goal", "count": 2, "flags": [false, true], "where": "Spot"})"));
  EXPECT_EQ(fields["events"][1]["where"], nullptr);
  EXPECT_EQ(fields["pair"][1]["name"], "b");
}

TEST_F(AuthoredValues, FaultsInsideArraysAndRecordsNameTheElementAndField) {
  struct Case {
    const char* fields;
    const char* error;
  };
  // Wrong lengths are reported on the array itself, wrong values on the element, and faults in a
  // record on its field, as in events[0].count. In the pair row the empty {} is valid, so only the
  // short flags array is at fault.
  const Case cases[] = {
      {R"("weights": [1, 2])", "S.scene: A: Authored.weights: expected an array of 3 values, got [1,2]"},
      {R"("switches": [true, 1])", "S.scene: A: Authored.switches[1]: expected true or false, got 1"},
      {R"("events": [{"name": "a"}, {"cuont": 1}])", "S.scene: A: Authored.events[1].cuont: unknown field"},
      {R"("events": [{"count": "2"}])", "S.scene: A: Authored.events[0].count: expected an integer, got \"2\""},
      {R"("pair": [{"flags": [true]}, {}])",
       "S.scene: A: Authored.pair[0].flags: expected an array of 2 values, got [true]"},
      {R"("events": [{"where": "Nowhere"}])", "S.scene: A: Authored.events[0].where: no object at path \"Nowhere\""},
      {R"("events": [7])", "S.scene: A: Authored.events[0]: expected an object of field values, got 7"},
  };
  for (const Case& c : cases) EXPECT_EQ(load(c.fields), c.error) << c.fields;
}

}  // namespace
}  // namespace flick::testing
