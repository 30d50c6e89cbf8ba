// The shipped lobby "Robby" played by the real binary: browsing the skins, starting a match with
// the browsed skin, the leaderboard, the exit panel, the way back from the match, and the autoplay
// bot through the whole loop; checked in the trace, the snapshot and the stored save record.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace flick::testing {
namespace {

using Json = nlohmann::json;
using LobbyRun = HeadlessRun;

class LobbyScenario : public ::testing::Test {
 protected:
  // A run of the game on this test's store file; `input` is an input script's text.
  LobbyRun play(const std::string& args, const std::string& input = {}) {
    return run_headless("--prefs " + store + " " + args, {.input = input});
  }
  // The stored save record, as the inspector shows it.
  Json record() { return stored_record(store); }
  static std::string clicks(const std::string& path, int n, double from = 0.5) {
    std::string out;
    for (int i = 0; i < n; ++i) out += std::to_string(from + 0.2 * i) + " click " + path + "\n";
    return out;
  }

  TempDir dir;
  std::string store = dir.file("prefs.sqlite3");
};

TEST_F(LobbyScenario, BrowsingStopsAtBothEndsAndDressesTheCharacter) {
  struct Case {
    const char* what;
    std::string input;
    const char* counter;
    const char* kit;
    float left_alpha, right_alpha;  // an arrow with nowhere to go is dimmed
  };
  const std::string right = "UI_NORMAL/Skin/Right", left = "UI_NORMAL/Skin/Left";
  const Case cases[] = {
      {"a fresh record", "", "1/23", "kit_01", 0.35f, 1},
      {"left at 1 stays", clicks(left, 2), "1/23", "kit_01", 0.35f, 1},
      {"five rights", clicks(right, 5), "6/23", "kit_06", 1, 1},
      {"right at 23 stays", clicks(right, 24), "23/23", "kit_23", 1, 0.35f},
      {"back down from 23", clicks(right, 24) + clicks(left, 1, 6), "22/23", "kit_22", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LobbyRun r = play("--scene Robby --seconds 7", c.input);
    ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
    EXPECT_EQ(r.field("UI_NORMAL/Skin/Counter", "UILabel", "text"), c.counter);
    EXPECT_FLOAT_EQ(r.field(left, "UISprite", "color")[3].get<float>(), c.left_alpha);
    EXPECT_FLOAT_EQ(r.field(left + "/Glyph", "UILabel", "color")[3].get<float>(), c.left_alpha);
    EXPECT_FLOAT_EQ(r.field(right, "UISprite", "color")[3].get<float>(), c.right_alpha);
    EXPECT_EQ(r.field("UI_NORMAL/Top/Score", "UILabel", "text"), "0");
    for (const char* part :
         {"Shirt", "Shorts", "Shoulder_L/Sleeve_L", "Shoulder_R/Sleeve_R", "Hip_L/Sock_L", "Hip_R/Sock_R"})
      EXPECT_EQ(r.field(std::string("Character/Body/") + part, "MeshRenderer", "material"), c.kit) << part;
    EXPECT_EQ(r.field("Character/Body/Head", "MeshRenderer", "material"), "skin_tone");
    EXPECT_EQ(r.field("Version", "UILabel", "text"), "V ") << "no VERSION stored: the start-up scenes store it";
    EXPECT_EQ(r.errors(), Lines{}) << "the lobby runs without an error line";
  }
}

TEST_F(LobbyScenario, FiveRightsThenPlayStoresSkinSixBeforeTheLoadingScene) {
  // The run ends in the frame in which Loading_togame has just been loaded.
  LobbyRun r =
      play("--scene Robby --seconds 1.64", clicks("UI_NORMAL/Skin/Right", 5) + "1.6 click UI_NORMAL/Bottom/Play\n");
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.events("scene "), (Lines{"scene Robby", "scene Loading_togame"}));
  EXPECT_EQ(record()["Equiped_Skin"], 6);
  // The match wears it.
  LobbyRun match = play("--scene Match --seconds 1");
  EXPECT_EQ(match.field("Player", "SetSkin_Script", "char_num"), 6);
  for (const char* part : {"Shirt", "Shorts", "Shoulder_L/Sleeve_L", "Hip_R/Sock_R"})
    EXPECT_EQ(match.field(std::string("Player/Body/") + part, "MeshRenderer", "material"), "kit_06") << part;
  // The next visit to the lobby opens at it.
  LobbyRun again = play("--scene Robby --seconds 1");
  EXPECT_EQ(again.field("UI_NORMAL/Skin/Counter", "UILabel", "text"), "6/23");
}

TEST_F(LobbyScenario, BrowsingThenTheLeaderboardStoresNothing) {
  LobbyRun chosen =
      play("--scene Robby --seconds 1.5", "0.5 click UI_NORMAL/Skin/Right\n1.0 click UI_NORMAL/Bottom/Play\n");
  ASSERT_EQ(record()["Equiped_Skin"], 2) << chosen.process.output;
  LobbyRun r =
      play("--scene Robby --seconds 2", clicks("UI_NORMAL/Skin/Right", 3) + "1.4 click UI_NORMAL/Bottom/Leaderboard\n");
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.events("scene "), (Lines{"scene Robby"}));
  EXPECT_EQ(r.field("UI_NORMAL/Skin/Counter", "UILabel", "text"), "5/23");
  EXPECT_EQ(record()["Equiped_Skin"], 2);
}

TEST_F(LobbyScenario, BackKeyTwiceShowsTheExitPanelAndStayReturns) {
  const std::string back = "1.0 key back\n1.5 key back\n";
  LobbyRun asked = play("--scene Robby --seconds 2", back);
  ASSERT_EQ(asked.process.exit_code, 0) << asked.process.output;
  EXPECT_TRUE(asked.shown("UI_EXIT"));
  EXPECT_FALSE(asked.shown("UI_NORMAL"));
  EXPECT_EQ(asked.field("Lobby", "Robby_Script", "robby_state"), 1);
  LobbyRun stayed = play("--scene Robby --seconds 3", back + "2.2 click UI_EXIT/Stay\n");
  EXPECT_FALSE(stayed.shown("UI_EXIT"));
  EXPECT_TRUE(stayed.shown("UI_NORMAL"));
  EXPECT_EQ(stayed.field("Lobby", "Robby_Script", "robby_state"), 0);
  LobbyRun quit = play("--scene Robby --seconds 10", back + "2.2 click UI_EXIT/Quit\n");
  EXPECT_EQ(quit.process.exit_code, 0);
  EXPECT_EQ(quit.events("quit"), (Lines{"quit"}));
}

TEST_F(LobbyScenario, TheSoundSwitchesMuteAtOnceAndStayOffAfterARestart) {
  // The gear opens the settings; both switches off; the back key closes the panel, not the lobby.
  LobbyRun set = play("--scene Robby --seconds 3",
                      "1.0 click UI_NORMAL/Top/Gear\n1.5 click UI_SETTINGS/Music\n1.9 click UI_SETTINGS/Effects\n"
                      "2.3 key back\n");
  ASSERT_EQ(set.process.exit_code, 0) << set.process.output;
  EXPECT_EQ(set.events("sound "), (Lines{"sound music"})) << "the lobby's music, from its start";
  EXPECT_EQ(set.field("Music", "AudioSource", "playing"), false) << "stopped when switched off";
  EXPECT_EQ(set.pref("music_off"), 1);
  EXPECT_EQ(set.pref("effects_off"), 1);
  EXPECT_FALSE(set.shown("UI_SETTINGS"));
  EXPECT_FALSE(set.shown("UI_EXIT")) << "the key was the panel's";
  EXPECT_EQ(set.errors(), Lines{});

  // The next start: the lobby's music never starts, the panel shows both off, and a match makes no
  // sound at all (the banners still show).
  LobbyRun again = play("--scene Robby --seconds 2", "1.0 click UI_NORMAL/Top/Gear\n");
  EXPECT_TRUE(again.events("sound ").empty());
  EXPECT_EQ(again.field("Music", "AudioSource", "playing"), false);
  EXPECT_TRUE(again.shown("UI_SETTINGS/Music/Switch/Off"));
  EXPECT_FALSE(again.shown("UI_SETTINGS/Music/Switch/On"));
  EXPECT_TRUE(again.shown("UI_SETTINGS/Effects/Switch/Off"));
  LobbyRun match =
      play("--scene Match --seed 1 --seconds 19.8 --input " FLICK_TEST_DATA_DIR "/match/reference_swipes.input");
  EXPECT_TRUE(match.events("sound ").empty());
  EXPECT_EQ(match.events("banner MISS"), (Lines{"banner MISS"}));

  // Music on again: it starts at once, where it plays.
  LobbyRun back_on = play("--scene Robby --seconds 2.5", "1.0 click UI_NORMAL/Top/Gear\n1.5 click UI_SETTINGS/Music\n");
  EXPECT_EQ(back_on.events("sound "), (Lines{"sound music"}));
  ASSERT_EQ(back_on.times("sound music").size(), 1u);
  EXPECT_NEAR(back_on.times("sound music")[0], 1.5 + 1.0 / 60, 1.0 / 60);
  EXPECT_EQ(back_on.pref("music_off"), 0);
}

TEST_F(LobbyScenario, TheMatchsLobbyButtonLeadsBackAndPlayStartsAnotherMatch) {
  // Pause in the match, back to the lobby, then PLAY: Match, Lobby, Match again.
  LobbyRun r = play("--scene Match --seconds 10",
                    "3.5 click UI_GAME/Pause\n4.0 click UI_PAUSE/Main\n7.0 click UI_NORMAL/Bottom/Play\n");
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.events("scene "),
            (Lines{"scene Match", "scene Loading_torobby", "scene Robby", "scene Loading_togame", "scene Match"}));
  EXPECT_EQ(r.snapshot["time_scale"], 1);
}

TEST_F(LobbyScenario, AutoplayFromTheLobbyGoesBackThroughItAfterEachGameOver) {
  LobbyRun r = play("--autoplay --scene Robby --matches 2 --seed 4");
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.count("Gameover"), 2);
  EXPECT_EQ(r.events("scene "), (Lines{"scene Robby", "scene Loading_togame", "scene Match", "scene Loading_torobby",
                                       "scene Robby", "scene Loading_togame", "scene Match"}));
  EXPECT_EQ(r.events("ui_click "),
            (Lines{"ui_click UI_NORMAL/Bottom/Play", "ui_click UI_OVER/Main", "ui_click UI_NORMAL/Bottom/Play"}));
  // The best score the lobby shows is the record's.
  LobbyRun lobby = play("--scene Robby --seconds 0.5");
  EXPECT_EQ(lobby.field("UI_NORMAL/Top/Score", "UILabel", "text"), std::to_string(record()["MAX_SCORE"].get<int>()));
}

TEST_F(LobbyScenario, AutoplayFromTheOpeningAgreesToBothScreensAndReachesASecondMatch) {
  LobbyRun r = play("--autoplay --scene Opening --matches 2 --seed 3 --system-language Korean --network-country de");
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.count("Gameover"), 2);
  EXPECT_EQ(r.events("ui_click "),
            (Lines{"ui_click UI_0_ALL/UI_CHECKIMG_KOREA/Item0/Box0", "ui_click UI_0_ALL/UI_CHECKIMG_KOREA/Item1/Box1",
                   "ui_click UI_0_ALL/UI_CHECKING_GDPR/Accept", "ui_click UI_NORMAL/Bottom/Play",
                   // The ad controller made in "1_AD" shows its interstitial on the way back.
                   "ui_click UI_OVER/Main", "ui_click Ads/Interstitial/Close", "ui_click UI_NORMAL/Bottom/Play"}));
  Lines scenes = r.events("scene ");
  EXPECT_EQ(std::count(scenes.begin(), scenes.end(), "scene Match"), 2);
  EXPECT_EQ(scenes.front(), "scene Opening");
  EXPECT_EQ(scenes.back(), "scene Match");
  // A device that needs no consent goes straight to the lobby.
  LobbyRun plain = play("--autoplay --scene Opening --seed 3 --network-country us");
  EXPECT_EQ(plain.count("Gameover"), 1);
  EXPECT_EQ(plain.events("ui_click "), (Lines{"ui_click UI_NORMAL/Bottom/Play"}));
}

}  // namespace
}  // namespace flick::testing
