/*
 * Checks the lobby's catalogue component: skin names, labels and prices, number conversions,
 * quality presets and the count of owned skins. Each test starts a fresh world with the
 * localisation tables and a "Db" object, then calls the component through its static instance. Bad
 * input is expected to give a fallback value, and the world's error list shows whether it was also
 * reported.
 */
#include <gtest/gtest.h>

#include "lobby/DataBaseScript.h"
#include "localisation/localisation_world.h"
#include "persistence/DataManager.h"
#include "persistence/Singleton.h"

namespace flick::testing {
namespace {

class Catalogue : public ::testing::Test {
 protected:
  Catalogue() {
    w.settings().set("store_key", "test key");
    // The raw string starts with a comma because it continues the object list that tables_object()
    // begins.
    w.run_scene(LocalisationWorld::tables_object() + R"(,
      {"name": "Db", "components": [{"type": "DataBaseScript", "MAX_INDEX_SKIN": 23}]})",
                0);
  }
  // Valid only once the constructor has run the scene, as the instance comes from the component in
  // it.
  DataBaseScript& db() { return *DataBaseScript::instance; }
  LocalisationWorld w;
};

TEST_F(Catalogue, SkinNamesAndLabelsByIndex) {
  struct Case {
    int index;
    const char* name;
    const char* skill;
  };
  // Indexes 1 to 23 are in the catalogue; 0, -1 and 24 lie just outside or below it and all fall
  // back to "Custom" with a plain "None".
  const Case cases[] = {{1, "Hunter Jone", "None"},
                        {12, "SlenderMan", "[6699FF]LV.1 Magnet[-]"},
                        {14, "Blood Shark", "[FFFF66]None[-]"},
                        {19, "Player", "[FFFF66]None[-]"},
                        {23, "Player", "[FFFF66]None[-]"},
                        {0, "Custom", "None"},
                        {-1, "Custom", "None"},
                        {24, "Custom", "None"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    auto texts = db().Get_String_Data_Skin(c.index);
    EXPECT_EQ(texts[0], c.name);
    EXPECT_EQ(texts[1], c.skill);
  }
}

TEST_F(Catalogue, PricesComeFromTheCharacterTable) {
  EXPECT_EQ(db().Get_Price_Skin(12), (std::array<int, 2>{0, 4000}));
  EXPECT_EQ(db().Get_Price_Skin(0), (std::array<int, 2>{0, 100}));
  // A negative index gets the same price as index 0, and neither counts as an error, unlike the
  // missing row 13 below.
  EXPECT_EQ(db().Get_Price_Skin(-5), (std::array<int, 2>{0, 100}));
  EXPECT_TRUE(w.errors().empty());
  // No row: one error line and a price of nothing.
  EXPECT_EQ(db().Get_Price_Skin(13), (std::array<int, 2>{0, 0}));
  EXPECT_EQ(w.errors().size(), 1u);
}

TEST_F(Catalogue, FixedNumbersAndConversions) {
  EXPECT_EQ(db().Get_Gold_Index(49), 0);
  EXPECT_EQ(db().Get_Gold_Index(50), 1);
  EXPECT_EQ(db().Get_Gold_Index(499), 1);
  EXPECT_EQ(db().Get_Gold_Index(500), 2);
  EXPECT_EQ(db().Get_Persent_Float_To_Int(0.999f), 99);
  // The conversion cuts toward zero: -1.5 becomes -1, not -2.
  EXPECT_EQ(db().Get_Persent_Float_To_Int(-0.015f), -1);
  // The product has to be rounded to float: taken in double, 0.29f times 100 is just under 29 and
  // would be cut to 28.
  EXPECT_EQ(db().Get_Persent_Float_To_Int(0.29f), 29);
  // A plain cast of NaN or of a value beyond int's range is undefined in C++, so NaN gives 0 and
  // the others stop at int's limits.
  EXPECT_EQ(db().Get_Persent_Float_To_Int(std::numeric_limits<float>::quiet_NaN()), 0);
  EXPECT_EQ(db().Get_Persent_Float_To_Int(1e30f), std::numeric_limits<int>::max());
  EXPECT_EQ(db().Get_Persent_Float_To_Int(-std::numeric_limits<float>::infinity()), std::numeric_limits<int>::min());
  EXPECT_FLOAT_EQ(db().Get_Persent_Int_To_Float(57), 0.57f);
  EXPECT_EQ(db().Get_Color_Advanturer_Grade(1), (Color{217 / 255.0f, 144 / 255.0f, 127 / 255.0f, 1}));
  EXPECT_EQ(db().Get_Color_Advanturer_Grade(9), (Color{1, 1, 1, 1}));
  EXPECT_EQ(db().Get_Color_Advanturer_Grade(-1), (Color{1, 1, 1, 1}));
  EXPECT_EQ(db().Get_Mine_Min_Time(), 600);
  EXPECT_EQ(db().Default_Mine_Max(), 50000);
  EXPECT_EQ(db().Get_String_Sec(), "Sec");
  EXPECT_EQ(db().Get_String_Coldtime(), "Coldtime");
}

TEST_F(Catalogue, QualityPresetsWriteTheirKeysInOrder) {
  const char* const keys[] = {"effect2d_on",   "ShaderDesOn",    "SlashOn", "GLOW_WP",     "GLOW_UI",
                              "effect2d_glow", "effect2d_break", "Weather", "skill_effect"};
  struct Case {
    int level;
    std::vector<int> values;  // -1: not written
  };
  // Each value belongs to the key at the same place in keys. Levels -1 and 4 write nothing, and
  // only level 2 writes the last two keys.
  const Case cases[] = {{-1, {-1, -1, -1, -1, -1, -1, -1, -1, -1}}, {0, {0, 1, 0, 1, 0, 1, 0, -1, -1}},
                        {1, {0, 1, 0, 1, 1, 1, 1, -1, -1}},         {2, {0, 1, 1, 1, 1, 1, 1, 1, 1}},
                        {3, {0, 1, 0, 0, 0, 0, 0, -1, -1}},         {4, {-1, -1, -1, -1, -1, -1, -1, -1, -1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    // Cleared before every level, so a key found afterwards was written by this level and is not
    // left from the one before.
    for (const char* k : keys) w.prefs().delete_key(k);
    // Reached as the integer button message would reach it.
    w.engine().find("Db")->send_message("Set_Quality_Setting", c.level);
    std::vector<int> written;
    for (const char* k : keys) written.push_back(w.prefs().has_key(k) ? w.prefs().get_int(k) : -1);
    EXPECT_EQ(written, c.values);
  }
}

TEST_F(Catalogue, OwnedSkinsCountFromZeroToTheHighestIndex) {
  DataManager* data = Singleton<DataManager>::Instance();
  ASSERT_NE(data, nullptr);
  w.run_frames(1);
  // A reference into the array that Skin_Bool holds; it must not be used after the reset further
  // down.
  auto& flags = *data->gameData.Skin_Bool;
  flags[0] = true;
  flags[23] = true;
  flags[24] = true;  // past MAX_INDEX_SKIN: not counted
  EXPECT_EQ(db().Get_Skin_Owened(), 2);
  // The count includes the highest index, so 200 would read one past the last flag, 199. The whole
  // count is then 0, with an error line.
  db().MAX_INDEX_SKIN = 200;  // the record holds 200 flags: index 200 does not exist
  EXPECT_EQ(db().Get_Skin_Owened(), 0);
  EXPECT_EQ(w.errors().size(), 1u);
  // Without any flags the count is 0 again and adds the second error line.
  data->gameData.Skin_Bool.reset();
  db().MAX_INDEX_SKIN = 23;
  EXPECT_EQ(db().Get_Skin_Owened(), 0);
  EXPECT_EQ(w.errors().size(), 2u);
}

}  // namespace
}  // namespace flick::testing
