/*
 * Checks how the globals component reads the device and fills the preference store at start-up.
 * The parsing of the API level is tested alone from a table; the other tests load a one-object
 * scene in a GameRun and look at the store afterwards. The store is created outside the run, so a
 * second run over it acts as a restart of the game.
 */
#include "persistence/Global_GameData.h"

#include <gtest/gtest.h>

#include "persistence/game_run.h"
#include "platform/core/version.h"

namespace flick {
namespace {

using testing::GameRun;

// Exactly three characters are taken after the first dash and must read as one integer: "-29 ("
// gives "29 " and so 29, while "-2x)" gives "2x)" and so 0. A sign is accepted, but not one parted
// from its digits.
TEST(Global_GameData, ApiLevelIsTheThreeCharactersAfterTheFirstDash) {
  const std::pair<const char*, int> cases[] = {
      {"Android OS 10 / API-29 (QKQ1.190910.002/V12.0.3.0)", 29},
      {"Android OS 12 / API-31 (SKQ1.211006.001)", 31},
      {"API-31 ", 31},
      {"Android OS 9 / API-28 ( x)-1", 28},
      {"Android OS 13 / API- 33", 33},  // surrounding white space is allowed
      {"API-+33", 33},
      {"API--3 ", -3},
      {"Linux 6.1.0 test", 0},        // no dash
      {"Android OS 6 / API-2x)", 0},  // not an integer
      {"Android OS 6 / API-2", 0},    // fewer than three characters follow
      {"API-", 0},
      {"API-   ", 0},
      {"API-+ 3", 0},
      {"Linux 6.1.0-18-amd64 #1 SMP", 0},  // "18-"
  };
  for (const auto& [text, level] : cases) EXPECT_EQ(api_level_of(text), level) << text;
}

constexpr const char* kGlobalsScene =
    R"({"objects": [{"name": "Globals", "components": [{"type": "Global_GameData"}]}]})";

Global_GameData& globals_of(GameRun& run) { return *run.engine().find("Globals")->get_component<Global_GameData>(); }

TEST(Global_GameData, WakePublishesTheVersionAndFixesTheUserIdOnTheFirstRun) {
  auto prefs = make_memory_pref_store();
  // A non-zero start value makes the reset to 0 visible.
  prefs->set_int("REPEAT_NUM", 5);
  {
    // The inner block ends the first run, quit notice included, before the second one opens on the
    // same store.
    GameRun run(*prefs);
    run.device().id = "device-0123456789ab";
    run.device().os = "Android OS 12 / API-31 (SKQ1)";
    run.add_scene("Main", kGlobalsScene);
    run.load("Main");
    Global_GameData& g = globals_of(run);
    EXPECT_EQ(Global_GameData::instance.get(), &g);
    EXPECT_EQ(prefs->get_string("VERSION"), game_version());  // the build's, when the scene names none
    // The last twelve characters of the device identifier, in upper case.
    EXPECT_EQ(prefs->get_string("USERID"), "0123456789AB");
    EXPECT_EQ(g.user_id(), "0123456789AB");
    EXPECT_EQ(prefs->get_int("REPEAT_NUM", -1), 0);
    EXPECT_EQ(g.Now_Api, 0);  // until the start-up step
    EXPECT_TRUE(g.Bool_Check_Lobby_Ads_Request());
    run.run_frames(1);
    EXPECT_EQ(g.Now_Api, 31);
    EXPECT_FALSE(g.Bool_Check_Lobby_Ads_Request());
    EXPECT_EQ(g.Check_Api_String(), "Android OS 12 / API-31 (SKQ1)");
  }
  prefs->set_int("REPEAT_NUM", 2);
  GameRun later(*prefs);
  // An identifier made from this device would be "FTER-A-RESET", so the checks below can tell a
  // stored one from a new one.
  later.device().id = "a-new-device-id-after-a-reset";
  later.add_scene(
      "Main", R"({"objects": [{"name": "Globals", "components": [{"type": "Global_GameData", "Version": "1.0.1"}]}]})");
  later.load("Main");
  EXPECT_EQ(globals_of(later).user_id(), "0123456789AB");  // read back, not made again
  EXPECT_EQ(prefs->get_string("USERID"), "0123456789AB");
  EXPECT_EQ(prefs->get_string("VERSION"), "1.0.1");
  EXPECT_EQ(prefs->get_int("REPEAT_NUM", -1), 0);
}

TEST(Global_GameData, AnEmptyUserIdIsMadeAgain) {
  auto prefs = make_memory_pref_store();
  prefs->set_string("USERID", "");
  GameRun run(*prefs);
  run.device().id = "abc";
  run.add_scene("Main", kGlobalsScene);
  run.load("Main");
  EXPECT_EQ(prefs->get_string("USERID"), "ABC");  // a short identifier is used whole
}

}  // namespace
}  // namespace flick
