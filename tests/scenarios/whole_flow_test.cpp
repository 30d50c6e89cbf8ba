// The whole game as a player meets it, through the real binary from an empty store: the opening,
// the consent screen, the house ad with the ad controller, the feed, the logo, the lobby, a match
// in a chosen skin, the way back past the interstitial to the lobby with the new best score and
// its rank, and out through the exit panel; then a second start on the same store, and the same
// path with every download failing.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/version.h"
#include "services/sqlite_storage.h"
#include "support/headless_run.h"

namespace flick::testing {
namespace {

using Json = nlohmann::json;

const double kFrame = 1.0 / 60;
const std::string kBox0 = "UI_0_ALL/UI_CHECKIMG_KOREA/Item0/Box0";
const std::string kBox1 = "UI_0_ALL/UI_CHECKIMG_KOREA/Item1/Box1";
const std::string kAccept = "UI_0_ALL/UI_CHECKING_GDPR/Accept";
const std::string kRight = "UI_NORMAL/Skin/Right";
const std::string kScore = "UI_NORMAL/Top/Score";
const std::string kCounter = "UI_NORMAL/Skin/Counter";
const std::string kShirt = "Character/Body/Shirt";
const std::string kDevice = " --device-id 00112233445566778899aabbccddeeff --seed 1 ";

std::string at(double t) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", t);
  return text;
}

// The player's script from the lobby on: two taps on the right arrow (skin 3), PLAY, the
// reference swipes (goal, miss, goal) once the match is up, the game-over panel's Lobby button, the
// interstitial's close button, then the back key in the lobby and the exit panel's Quit.
std::string from_the_lobby(double lobby) {
  std::ostringstream s;
  s << at(lobby) << " click " << kRight << "\n" << at(lobby + 0.2) << " click " << kRight << "\n";
  double play = lobby + 0.7;
  s << at(play) << " click UI_NORMAL/Bottom/Play\n";
  // The release a frame later opens the loading scene, which opens the match a second later.
  double match = play + 1 + 2 * kFrame;
  // The reference match ends on its own restart: this player goes back to the lobby instead.
  s << shifted_script(read_text_file(FLICK_TEST_DATA_DIR "/match/reference_swipes.input"), match, " click ");
  s << at(match + 20) << " click UI_OVER/Main\n"
    << at(match + 21.5) << " click Ads/Interstitial/Close\n"
    << at(match + 23) << " key back\n"
    << at(match + 23.5) << " click UI_EXIT/Quit\n";
  return s.str();
}

// The consent screen's taps by device; the last one passes it.
struct Device {
  const char* name;
  std::string args;
  std::string taps;
  double passed;  // the time of the last tap
  const char* language_line;
  const char* country_line;
  std::vector<std::string> agreed;  // keys stored as 1
  std::string not_asked;            // a consent key this device never stores
};

const Device kDevices[] = {
    {"an EU network",
     "--network-country de",
     "5 click " + kAccept + "\n",
     5,
     "Language Type : 2",
     "COUNTRY NAME :::: de",
     {"GDPR_COUNTY_AGREE", "GDPR_COUNTY"},
     "GDPR_AGREE_KOREA"},
    {"a Korean device",
     "--system-language Korean --network-country kr",
     "5 click " + kBox0 + "\n5.5 click " + kBox1 + "\n",
     5.5,
     "Language Type : 1",
     "COUNTRY NAME :::: kr",
     {"GDPR_COUNTY_AGREE", "GDPR_AGREE_KOREA"},
     "GDPR_COUNTY"},
};

// The promotion screens after "1_AD": the house ad's 6.5 s, the feed's 15 s (at once when its
// download fails), the logo's 2 s; each next scene opens a frame after it is asked for.
const double kPromotion = 6.5 + 15 + 2 + 3 * kFrame;
const double kPromotionOffline = 6.5 + 2 + 4 * kFrame;

void expect_scene_times(const HeadlessRun& r, const std::vector<std::pair<std::string, double>>& gaps) {
  std::vector<SceneVisit> v = r.scene_visits();
  ASSERT_EQ(v.size(), gaps.size() + 1) << r.trace_text;
  for (std::size_t i = 0; i < gaps.size(); ++i) {
    EXPECT_EQ(v[i + 1].name, gaps[i].first);
    EXPECT_NEAR(v[i + 1].time - v[i].time, gaps[i].second, 1.5 * kFrame) << v[i].name << " -> " << v[i + 1].name;
  }
}

TEST(WholeFlow, FromAnEmptyStoreThroughAMatchToTheExitPanelThenASecondStart) {
  for (const Device& d : kDevices) {
    SCOPED_TRACE(d.name);
    TempDir dir;
    const std::string prefs = dir.file("prefs.sqlite3");
    const std::string args = "--prefs " + prefs + kDevice + d.args;
    double ad = d.passed + kFrame + 0.2 + kFrame;  // asked for 0.2 s after the tap's release
    double lobby = ad + kPromotion + 0.7;
    HeadlessRun first = run_headless(args, {.input = d.taps + from_the_lobby(lobby)});
    ASSERT_EQ(first.process.exit_code, 0) << first.process.output;

    // Scenes in order, each after the time its screen holds.
    double play = first.time_of("ui_click UI_NORMAL/Bottom/Play");
    expect_scene_times(first, {{"GDPR_MARLWOODS", 4.0},
                               {"1_AD", ad - 4.0},
                               {"PROMO_FEED", 6.5},
                               {"PROMO_LOGO", 15},
                               {"Robby", 2},
                               {"Loading_togame", play - (ad + kPromotion) + kFrame},
                               {"Match", 1},
                               {"Loading_torobby", 20 + 2 * kFrame},
                               {"Robby", 1}});
    EXPECT_EQ(first.events("ui_click UI_NORMAL/Skin/Right").size(), 2u);
    EXPECT_EQ(first.times("quit").size(), 1u);
    EXPECT_NEAR(first.time_of("quit"), first.time_of("ui_click UI_EXIT/Quit"), 1e-9);

    // Start-up and consent, the house ad's content served by the game itself.
    EXPECT_EQ(first.count("페이드아웃 끝."), 1);
    EXPECT_EQ(first.count(d.language_line), 1);
    EXPECT_EQ(first.count(d.country_line), 2) << "asked at wake and when the screen was passed";
    EXPECT_EQ(first.count("SHOW ADS"), 1);
    EXPECT_EQ(first.count("SHOW ADS_IMG"), 1);
    EXPECT_GE(first.count("EVENT 1,2,3 : 1/0/3"), 1);
    EXPECT_EQ(first.count("go next"), 1);
    // The ad controller from "1_AD": its interstitial shown on leaving the match, closed in the lobby.
    EXPECT_EQ(first.count("ad event: interstitial loaded"), 1);
    EXPECT_EQ(first.times("ad shown interstitial"), first.times("ui_click UI_OVER/Main"));
    EXPECT_EQ(first.times("ad dismissed interstitial"), first.times("ui_click Ads/Interstitial/Close"));
    EXPECT_EQ(first.count("ad event: full screen dismissed: interstitial"), 1);
    EXPECT_FALSE(first.shown("Ads/Interstitial"));
    EXPECT_EQ(first.snapshot["statics"]["FullAD_Ingame.instance"], "AdController") << "kept from 1_AD";
    // The lobby makes the save record; the match: the reference swipes score twice, the best
    // score is stored and submitted.
    EXPECT_EQ(first.count("NotFound : gameData Key"), 1);
    EXPECT_EQ(first.count("Data Create : 데이터 생성"), 1);
    EXPECT_EQ(first.count("Goal"), 2);
    EXPECT_EQ(first.count("drawball"), 1);
    EXPECT_EQ(first.count("Next"), 3);
    EXPECT_EQ(first.count("Gameover"), 1);
    EXPECT_EQ(first.count("play services: signed in"), 1);
    EXPECT_EQ(first.count("play services: best on best_score is 2, rank 1"), 1);
    EXPECT_EQ(first.count("loadCurrentPlayerLeaderboardScoreSucceededEvent leaderboard=best_score rank=1 score=2 "
                          "scope=all-time"),
              1);
    EXPECT_EQ(first.errors(), Lines{});
    // Back in the lobby: the best score with its rank, the chosen skin, the exit panel up.
    EXPECT_EQ(first.snapshot["scene"], "Robby");
    EXPECT_EQ(first.field(kScore, "UILabel", "text"), "2 (Rank 1)");
    EXPECT_EQ(first.field(kCounter, "UILabel", "text"), "3/23");
    EXPECT_TRUE(first.shown("UI_EXIT"));
    EXPECT_EQ(first.field("Version", "UILabel", "text"), "V " + std::string(game_version()));
    // The store: the consent, the house ad's values, the globals, the save record, the board.
    for (const std::string& key : d.agreed) EXPECT_EQ(first.pref(key), 1) << key;
    EXPECT_EQ(first.pref(d.not_asked), nullptr);
    EXPECT_EQ(first.pref("EVENT1"), 1);
    EXPECT_EQ(first.pref("EVENT3"), 3);
    EXPECT_EQ(first.pref("VERSION"), std::string(game_version()));
    EXPECT_EQ(first.pref("USERID"), "AABBCCDDEEFF");
    Json record = stored_record(prefs);
    EXPECT_EQ(record["MAX_SCORE"], 2) << record;
    EXPECT_EQ(record["Equiped_Skin"], 3);
    EXPECT_EQ(record["playerName"], "AABBCCDDEEFF");
    Json player = first.pref("play_player_id");
    ASSERT_TRUE(player.is_string());
    // The boards hold hashes of the install's secret and its tokens: the user's alone, as the store.
    EXPECT_EQ(std::filesystem::status(dir.file("prefs-services.sqlite3")).permissions() & std::filesystem::perms::mask,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    {
      auto board = services::open_sqlite_storage("sqlite:" + dir.file("prefs-services.sqlite3"));
      std::vector<services::ScoreRow> top = board->top("best_score", 10);
      ASSERT_EQ(top.size(), 1u);
      EXPECT_EQ(top[0].player_id, player.get<std::string>());
      EXPECT_EQ(top[0].score, 2);
    }

    // A second start: no consent screen, the lobby as it was left.
    double robby = 4 + kFrame + kPromotion;
    HeadlessRun second =
        run_headless(args, {.input = at(robby + 1.5) + " key back\n" + at(robby + 2) + " click UI_EXIT/Quit\n"});
    ASSERT_EQ(second.process.exit_code, 0) << second.process.output;
    expect_scene_times(second, {{"1_AD", 4.0}, {"PROMO_FEED", 6.5}, {"PROMO_LOGO", 15}, {"Robby", 2}});
    EXPECT_EQ(second.count(d.country_line), 0);
    EXPECT_EQ(second.count("Data Load : 기존데이터"), 1);
    EXPECT_EQ(second.count("Data Create : 데이터 생성"), 0);
    EXPECT_EQ(second.times("quit").size(), 1u);
    EXPECT_EQ(second.field(kScore, "UILabel", "text"), "2 (Rank 1)");
    EXPECT_EQ(second.field(kCounter, "UILabel", "text"), "3/23");
    EXPECT_EQ(second.field(kShirt, "MeshRenderer", "material"), "kit_03");
    EXPECT_EQ(second.pref("play_player_id"), player);
    EXPECT_EQ(second.errors(), Lines{});
    record = stored_record(prefs);
    EXPECT_EQ(record["MAX_SCORE"], 2);
    EXPECT_EQ(record["Equiped_Skin"], 3);
  }
}

TEST(WholeFlow, OfflineTheLobbyIsReachedAndAMatchIsPlayed) {
  TempDir dir;
  const std::string prefs = dir.file("prefs.sqlite3");
  const Device& d = kDevices[0];
  double ad = d.passed + 2 * kFrame + 0.2;
  HeadlessRun r = run_headless("--offline --prefs " + prefs + kDevice + d.args,
                               {.input = d.taps + from_the_lobby(ad + kPromotionOffline + 0.7)});
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  double play = r.time_of("ui_click UI_NORMAL/Bottom/Play");
  expect_scene_times(r, {{"GDPR_MARLWOODS", 4.0},
                         {"1_AD", ad - 4.0},
                         {"PROMO_FEED", 6.5},
                         {"PROMO_LOGO", 2 * kFrame},
                         {"Robby", 2},
                         {"Loading_togame", play - (ad + kPromotionOffline) + kFrame},
                         {"Match", 1},
                         {"Loading_torobby", 20 + 2 * kFrame},
                         {"Robby", 1}});
  EXPECT_EQ(r.count("NO INTERNET"), 1);
  EXPECT_GE(r.count("EVENT 1,2,3 : 0,0,0"), 1);
  EXPECT_GE(r.count("Internet Error"), 1);
  EXPECT_EQ(r.count("Gameover"), 1);
  EXPECT_EQ(r.times("quit").size(), 1u);
  // Every error line is a download that failed offline; the sheet and the feed among them.
  for (const std::string& e : r.errors())
    EXPECT_TRUE(e.rfind("error: http: ", 0) == 0 && e.size() > 9 && e.substr(e.size() - 9) == ": offline") << e;
  EXPECT_TRUE(r.logged_containing("error: http: GET http://services.embedded.invalid/spreadsheets/"));
  EXPECT_TRUE(r.logged_containing("error: http: GET http://services.embedded.invalid/files/promotion_android.json"));
  // The local ad network needs no download: the interstitial still comes and goes.
  EXPECT_EQ(r.times("ad shown interstitial"), r.times("ui_click UI_OVER/Main"));
  EXPECT_EQ(r.times("ad dismissed interstitial"), r.times("ui_click Ads/Interstitial/Close"));
  // Signed out: the best score is kept on the device and shown without a rank.
  EXPECT_EQ(r.field(kScore, "UILabel", "text"), "2");
  EXPECT_EQ(r.pref("EVENT1"), 0);
  Json record = stored_record(prefs);
  EXPECT_EQ(record["MAX_SCORE"], 2) << record;
  EXPECT_EQ(record["Equiped_Skin"], 3);
}

}  // namespace
}  // namespace flick::testing
