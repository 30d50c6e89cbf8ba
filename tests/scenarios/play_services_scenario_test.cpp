// The play services through the real game binary, with the leaderboard service embedded in the
// game (its SQLite file beside the preference store): an autoplayed match submits its score, the
// install secret is never shown, the screens are clicked by path headless and look finished in a
// window.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "backends/local_play/http_play_services.h"
#include "backends/sqlite/sqlite_pref_store.h"
#include "services/dispatcher.h"
#include "services/service_config.h"
#include "services/sqlite_storage.h"
#include "support/headless_run.h"
#include "support/screenshot.h"

namespace flick::testing {
namespace {

const std::string kGame = std::string(FLICKGAME_BINARY) + " --assets " + FLICK_ASSETS_DIR;

TEST(PlayServicesScenario, AnAutoplayedMatchSubmitsItsScoreAndTheSecretIsNeverShown) {
  TempDir dir;
  const std::string prefs = dir.file("p.sqlite3");
  HeadlessRun run = run_headless("--autoplay --matches 1 --seed 3 --prefs " + prefs);
  ASSERT_EQ(run.process.exit_code, 0) << run.process.output;
  const std::string& trace = run.trace_text;
  EXPECT_FALSE(run.times("http_post http://services.embedded.invalid/v1/sign-in").empty());
  EXPECT_FALSE(run.times("http_post http://services.embedded.invalid/v1/boards/best_score/scores").empty()) << trace;

  // The score is on the board kept beside the store.
  auto storage = services::open_sqlite_storage("sqlite:" + dir.file("p-services.sqlite3"));
  std::vector<services::ScoreRow> top = storage->top("best_score", 10);
  ASSERT_EQ(top.size(), 1u);
  std::string error;
  auto store = SqlitePrefStore::open(prefs, &error);
  ASSERT_TRUE(store) << error;
  const std::string id = store->get_string(HttpPlayServices::kPlayerIdKey);
  const std::string secret = store->get_string(HttpPlayServices::kInstallSecretKey);
  ASSERT_EQ(secret.size(), 64u);
  EXPECT_EQ(top[0].player_id, id);
  // The match alone makes no user identifier: the name comes from the player identifier.
  ASSERT_FALSE(store->has_key("USERID"));
  EXPECT_EQ(storage->find_player(id)->display_name, "Player " + id.substr(id.size() - 4));
  store.reset();

  // Neither the trace nor the snapshot nor `prefs list` shows the secret (nor the trace the player).
  EXPECT_EQ(trace.find(secret), std::string::npos);
  EXPECT_EQ(trace.find(id), std::string::npos);
  EXPECT_EQ(run.pref(HttpPlayServices::kInstallSecretKey), "(hidden)") << run.snapshot["prefs"].dump();
  EXPECT_EQ(run.snapshot.dump().find(secret), std::string::npos);
  ProcessResult list = run_process(kGame + " prefs list --prefs " + prefs);
  ASSERT_EQ(list.exit_code, 0) << list.output;
  EXPECT_NE(list.output.find("play_install_secret: (hidden)"), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("play_player_id: \"" + id + "\""), std::string::npos) << list.output;
  EXPECT_EQ(list.output.find(secret), std::string::npos);

  // The next run signs the same player in again: still one row on the board.
  ProcessResult again = run_process(kGame + " --headless --autoplay --matches 1 --seed 4 --prefs " + prefs);
  ASSERT_EQ(again.exit_code, 0) << again.output;
  EXPECT_EQ(again.output.find("error: http"), std::string::npos) << again.output;
  EXPECT_EQ(storage->top("best_score", 10).size(), 1u);
}

TEST(PlayServicesScenario, OfflineTheMatchGoesOnSignedOut) {
  HeadlessRun run = run_headless("--autoplay --matches 1 --seed 3 --prefs :memory: --offline");
  ASSERT_EQ(run.process.exit_code, 0) << run.process.output;
  std::vector<std::string> errors;
  for (const std::string& l : run.errors())
    if (l.find("http") != std::string::npos) errors.push_back(l);
  ASSERT_EQ(errors.size(), 1u) << run.process.output;  // the sign-in, and nothing sent at game over
  EXPECT_NE(errors[0].find("/v1/sign-in: offline"), std::string::npos);
  EXPECT_EQ(run.process.output.find("Gameover"), run.process.output.rfind("Gameover"));
  EXPECT_NE(run.process.output.find("Gameover"), std::string::npos);
}

TEST(PlayServicesScenario, TheScreensAreClickedByPathAndTheBackKeyClosesThem) {
  HeadlessRun run = run_headless("--scene Match --prefs :memory: --seed 1 --seconds 6",
                                 {.input = "1 send SocialManager Show_Achievement\n"
                                           "2 click PlayServices/Screen/Close\n"
                                           "3 send SocialManager Show_Leaderboard\n"
                                           "4 click PlayServices/Screen/Board\n"
                                           "5 key back\n"});
  ASSERT_EQ(run.process.exit_code, 0) << run.process.output;
  std::vector<std::string> screens;
  for (const TraceEvent& e : run.trace)
    if (e.text.rfind("play ", 0) == 0 || e.text.rfind("ui_click ", 0) == 0) screens.push_back(e.text);
  EXPECT_EQ(screens, (std::vector<std::string>{"play achievements", "ui_click PlayServices/Screen/Close", "play boards",
                                               "ui_click PlayServices/Screen/Board", "play board"}));
  // The back key closed the board, and the match under it did not pause.
  const std::string snapshot = run.snapshot.dump();
  EXPECT_EQ(snapshot.find("\"PlayServices/Screen\""), std::string::npos);
  EXPECT_NE(snapshot.find("\"PlayServices\""), std::string::npos);
  EXPECT_EQ(run.process.output.find("error:"), std::string::npos) << run.process.output;
}

// A store whose player has the score 5 (rank 13, below twelve others) and the first achievement.
void seed_service(const TempDir& dir) {
  std::string error;
  {
    auto store = SqlitePrefStore::open(dir.file("p.sqlite3"), &error);
    ASSERT_TRUE(store) << error;
    store->set_string(HttpPlayServices::kPlayerIdKey, "shotPlayer0042Ab");
    store->set_string(HttpPlayServices::kInstallSecretKey, std::string(64, 'c'));
  }
  // The store takes the scores of a wider board than the match's 0 … 3, so that the ranks differ.
  services::ServiceConfig config = services::load_config(FLICK_TEST_DATA_DIR "/services/wide_board.json");
  auto storage = services::open_sqlite_storage("sqlite:" + dir.file("p-services.sqlite3"));
  services::Dispatcher service(config, *storage);
  const char* names[] = {"Ana",   "Bruno", "Chen", "Dara", "Emil", "Fatou",
                         "Goran", "Hana",  "Ivo",  "Jun",  "Kofi", "Lena"};
  auto player = [&](const std::string& id, const std::string& secret, const std::string& name,
                    int score) -> services::HeaderList {
    nlohmann::json in = {{"player_id", id}, {"secret", secret}, {"display_name", name}};
    services::Response r = service.handle({"POST", "/v1/sign-in", {}, in.dump()});
    EXPECT_EQ(r.status, 200) << r.body;
    std::string token = nlohmann::json::parse(r.body)["token"];
    services::HeaderList auth = {{"Authorization", "Bearer " + token}};
    r = service.handle({"POST", "/v1/boards/best_score/scores", auth, nlohmann::json{{"score", score}}.dump()});
    EXPECT_EQ(r.status, 200) << r.body;
    return auth;
  };
  for (int i = 0; i < 12; ++i)
    player("seeded_" + std::to_string(i) + "_player", "seeded-secret-0123456789", names[i], (i + 3) * 7);
  services::HeaderList auth = player("shotPlayer0042Ab", std::string(64, 'c'), "Player 42Ab", 5);
  ASSERT_EQ(service.handle({"POST", "/v1/achievements/first_goal/unlock", auth, "{}"}).status, 200);
}

Picture shoot(const TempDir& dir, const std::string& send, const std::string& name) {
  std::ofstream(dir.file(name + ".input")) << "1 send SocialManager " << send << "\n";
  std::string png = artefact_path(name + ".png");
  ProcessResult run =
      run_process(windowed_env(dir.path()) + kGame + " --scene Match --prefs " + dir.file("p.sqlite3") +
                  " --seed 1 --seconds 1.5 --input " + dir.file(name + ".input") + " --screenshot " + png);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  Picture p;
  EXPECT_TRUE(read_picture(png, p)) << png;
  return p;
}

bool near(const std::uint8_t* c, int r, int g, int b) {
  return std::abs(c[0] - r) < 24 && std::abs(c[1] - g) < 24 && std::abs(c[2] - b) < 24;
}
bool white(const std::uint8_t* c) { return c[0] > 215 && c[1] > 215 && c[2] > 215; }

TEST(PlayServicesScreenshots, TheBoardAndTheAchievementsInAWindow) {
  TempDir dir;
  ASSERT_NO_FATAL_FAILURE(seed_service(dir));
  Picture board = shoot(dir, "Show_Leaderboard_Select 0", "play_board");
  ASSERT_EQ(board.image.width, 720);
  // Picture rows from the top: the title band, ten rows, the player's own row (rank 13) in gold
  // below them, the close button.
  EXPECT_GT(board.count(40, 150, 680, 240, [](auto c) { return near(c, 0x2F, 0x5D, 0xA8); }), 40000);
  EXPECT_GT(board.count(40, 150, 680, 240, white), 1500);  // the title
  EXPECT_GT(board.count(60, 1010, 660, 1080, [](auto c) { return near(c, 0xF2, 0xC1, 0x4E); }), 30000);
  EXPECT_LT(board.count(60, 300, 660, 980, [](auto c) { return near(c, 0xF2, 0xC1, 0x4E); }), 100);
  EXPECT_GT(board.count(60, 300, 660, 980, white), 4500);  // ranks, names and scores
  EXPECT_GT(board.count(210, 1100, 510, 1170, [](auto c) { return near(c, 0x3D, 0x7B, 0xD9); }), 15000);

  Picture achievements = shoot(dir, "Show_Achievement", "play_achievements");
  // One unlocked row in green, two locked ones in grey, each with its texts.
  auto green = [](auto c) { return near(c, 0x2E, 0x5A, 0x3C); };
  auto grey = [](auto c) { return near(c, 0x2A, 0x30, 0x40); };
  EXPECT_GT(achievements.count(60, 290, 660, 430, green), 40000);
  EXPECT_GT(achievements.count(60, 450, 660, 750, grey), 80000);
  EXPECT_GT(achievements.count(60, 290, 660, 430, white), 700);
}

}  // namespace
}  // namespace flick::testing
