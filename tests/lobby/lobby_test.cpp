/*
 * Drives the lobby in a running engine and checks skin browsing, the score label, the exit panel
 * and what reaches the save store. Each test calls open() first, which saves a record from a Boot
 * scene and then runs a lobby scene assembled from text fragments. The test then presses buttons
 * through lobby() and reads labels, part materials, recorded online calls or the stored record.
 * Scene changes, the back key and a delivered rank take effect in a later frame, so run_frames()
 * must come before those checks.
 */
#include <gtest/gtest.h>

#include "lobby/Robby_Script.h"
#include "localisation/localisation_world.h"
#include "online/SocialManager.h"
#include "online/recording_play_services.h"
#include "persistence/DataManager.h"
#include "persistence/SecurePrefsPro2.h"
#include "persistence/Singleton.h"
#include "platform/render/mesh_renderer.h"

namespace flick::testing {
namespace {

// Lists kit_00 to kit_23, zero-padded below ten. The skin number is the index into this list, so
// skin 4 shows kit_04.
std::string materials() {
  std::string list = "[";
  for (int i = 0; i <= 23; ++i)
    list += std::string(i ? ", " : "") + "\"kit_" + (i < 10 ? "0" : "") + std::to_string(i) + "\"";
  return list + "]";
}

// Gives two JSON fragments split by '|': the objects, each led by a comma so that they can follow
// another object, and the array of their names for playerob. Callers cut at the first '|', so no
// name may contain one.
std::string parts() {
  std::string objects, refs = "[";
  for (int i = 0; i < 6; ++i) {
    objects += R"(, {"name": "Part)" + std::to_string(i) + R"(", "components": [{"type": "MeshRenderer"}]})";
    refs += std::string(i ? ", " : "") + "\"Part" + std::to_string(i) + "\"";
  }
  return objects + "|" + refs + "]";
}

// A lobby on a save record with the given best score and equipped skin.
class Lobby : public ::testing::Test {
 protected:
  // The record is changed and then saved, so the live manager and the store agree before the lobby
  // starts. With with_social false, both the SocialManager and its relay are left out.
  void open(int best, int skin, bool with_social = true) {
    w.engine().provide<PlayServices>(&play);
    w.settings().set("store_key", "test key");
    // The save-data manager outlives the scene, as the start-up scenes keep it.
    w.add_scene(
        "Boot",
        R"({"objects": [{"name": "Save", "components": [{"type": "DataManager"}, {"type": "Single_Dondes"}]}]})");
    // The frame brings the Save object up, so that Instance() has a manager to return.
    w.load("Boot");
    w.run_frames(1);
    DataManager* data = Singleton<DataManager>::Instance();
    data->gameData.MAX_SCORE = best;
    data->gameData.Equiped_Skin = skin;
    data->SaveData();
    std::string p = parts();
    std::string part_objects = p.substr(0, p.find('|')), part_refs = p.substr(p.find('|') + 1);
    w.add_scene("Loading_togame", R"({"objects": []})");
    w.run_scene(
        LocalisationWorld::tables_object() + R"(,
      {"name": "Db", "components": [{"type": "DataBaseScript", "MAX_INDEX_SKIN": 23}]},
      {"name": "Items", "components": [{"type": "ItemManager", "playermat": )" +
            materials() + "}]}" +
            (with_social ? R"(, {"name": "Social", "components": [{"type": "SocialManager", "A_Rank": ["best"]}]},
      {"name": "Relay", "components": [{"type": "GPGSEventListener", "SendOb": "Social"}]})"
                         : "") +
            part_objects + R"(,
      {"name": "Normal"}, {"name": "Exit", "active": false},
      {"name": "Score", "components": [{"type": "UILabel"}]},
      {"name": "Counter", "components": [{"type": "UILabel"}]},
      {"name": "Lobby", "components": [{"type": "Robby_Script", "playerob": )" +
            part_refs + R"(,
        "scorelabel": "Score", "Label_Skin": "Counter", "UI_NORMAL": "Normal", "UI_EXIT": "Exit"}]})",
        0);
  }
  Robby_Script& lobby() { return *w.engine().find("Lobby")->get_component<Robby_Script>(); }
  std::string text(const char* name) { return w.label(name).text(); }
  std::string part_material(int i) {
    return w.engine().find(("Part" + std::to_string(i)).c_str())->get_component<MeshRenderer>()->material.name;
  }
  // Reads the store and not the live gameData, so a skin that was changed but not saved does not
  // count.
  int stored_skin() { return SecurePrefsPro2::GetClass<GameData>("gameData").Equiped_Skin; }

  // Declared before w, so it is destroyed after the engine that was given its address.
  RecordingPlayServices play;
  LocalisationWorld w;
};

TEST_F(Lobby, OpensAtSkinOneForASkinOfZeroAndShowsTheBareBestScore) {
  open(57, 0);
  EXPECT_EQ(text("Counter"), "1/23");
  EXPECT_EQ(text("Score"), "57");
  EXPECT_EQ(part_material(0), "kit_01");
  EXPECT_EQ(part_material(5), "kit_01");
  // The default of 7 tells a stored 0 from a missing key.
  EXPECT_EQ(w.prefs().get_int("bgm", 7), 0);
  EXPECT_TRUE(w.errors().empty()) << w.errors().front();
}

TEST_F(Lobby, TheRankSuffixAppearsTheFrameAfterTheRankArrives) {
  // Must be set before open(), since the rank is requested while the lobby scene starts.
  play.signed_in = true;
  open(57, 3);
  EXPECT_EQ(play.calls.back(), "load best all-time");
  play.deliver_rank(12);
  EXPECT_EQ(text("Score"), "57");
  w.run_frames(1);
  EXPECT_EQ(text("Score"), "57 (Rank 12)");
}

TEST_F(Lobby, BrowsingStopsAtBothEnds) {
  open(0, 23);
  lobby().btn_right();
  EXPECT_EQ(text("Counter"), "23/23");
  // From 23, 22 presses reach skin 1 and the other 8 change nothing. They are not saved up either:
  // a single btn_right() later shows kit_02.
  for (int i = 0; i < 30; ++i) lobby().btn_left();
  EXPECT_EQ(text("Counter"), "1/23");
  lobby().btn_left();
  EXPECT_EQ(text("Counter"), "1/23");
  lobby().btn_right();
  EXPECT_EQ(part_material(2), "kit_02");
}

TEST_F(Lobby, OnlyStartingAMatchStoresTheBrowsedSkin) {
  open(0, 1);
  for (int i = 0; i < 5; ++i) lobby().btn_right();
  lobby().torank();
  EXPECT_EQ(stored_skin(), 1);
  EXPECT_EQ(play.calls.back(), "sign_in");  // signed out: the leaderboard asks for a sign-in
  lobby().togame();
  EXPECT_EQ(stored_skin(), 6);
  EXPECT_EQ(w.engine().scene_name(), "S");
  w.run_frames(1);
  EXPECT_EQ(w.engine().scene_name(), "Loading_togame");
}

TEST_F(Lobby, TheBackKeyOpensTheExitPanelAndStayClosesIt) {
  open(0, 1);
  // The second press must not close the panel again, so state() stays 1.
  for (int i = 0; i < 2; ++i) {
    w.engine().input().press_back_key();
    w.run_frames(1);
  }
  w.run_frames(1);
  EXPECT_EQ(lobby().state(), 1);
  // find() gives nothing for an inactive object, so it serves as the visibility check.
  EXPECT_FALSE(w.engine().find("Normal"));
  EXPECT_TRUE(w.engine().find("Exit"));
  lobby().toresume();
  w.run_frames(1);
  EXPECT_TRUE(w.engine().find("Normal"));
  EXPECT_FALSE(w.engine().find("Exit"));
  lobby().toexit();
  EXPECT_TRUE(w.engine().quit_requested());
}

TEST_F(Lobby, ASkinPastTheCatalogueIsShownAsTheLastOneAndNotStored) {
  open(0, 40);
  EXPECT_EQ(text("Counter"), "23/23");
  EXPECT_EQ(w.errors().size(), 1u);
  EXPECT_EQ(stored_skin(), 40);
}

TEST_F(Lobby, WithoutTheOnlineControllerItSaysSoOnceAndStaysUsable) {
  open(57, 2, false);
  // One error line after ten frames shows that the report is not repeated in each frame.
  w.run_frames(10);
  EXPECT_EQ(w.errors().size(), 1u);
  lobby().btn_right();
  EXPECT_EQ(text("Counter"), "3/23");
  EXPECT_EQ(text("Score"), "57");
}

TEST_F(Lobby, TheDresserAndTheVersionLabelReadTheRecordAndTheStore) {
  open(0, 4);
  w.prefs().set_string("VERSION", "1.0.0");
  std::string p = parts();
  // This scene has no DataManager of its own; the equipped skin comes from the one kept since
  // Boot.
  w.add_scene("Match", "{\"objects\": [" + LocalisationWorld::tables_object() + p.substr(0, p.find('|')) + R"(,
      {"name": "Items", "components": [{"type": "ItemManager", "playermat": )" +
                           materials() + R"(}]},
      {"name": "Kicker", "components": [{"type": "SetSkin_Script", "playerob": )" +
                           p.substr(p.find('|') + 1) + R"(}]},
      {"name": "Version", "components": [{"type": "UILabel"}, {"type": "Label_Version", "Label_This_Version": "Version"}]}]})");
  w.load("Match");
  w.run_frames(1);
  EXPECT_EQ(part_material(3), "kit_04");
  EXPECT_EQ(text("Version"), "V 1.0.0");
}

}  // namespace
}  // namespace flick::testing
