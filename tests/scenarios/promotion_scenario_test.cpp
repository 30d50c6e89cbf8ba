// The cross-promotion screens played by the real binary: a fresh install from the opening with
// the content the game serves itself, the same run offline, the sheet switching the game off, and
// hostile content from a publisher's server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "promotion/promo_world.h"
#include "support/headless_run.h"
#include "support/loopback_server.h"

namespace flick::testing {
namespace {

using Json = nlohmann::json;
struct PromoRun : HeadlessRun {
  // The lobby opened, or (before the lobby is part of the game) asked for with one error line.
  bool reached_lobby() const {
    return !events("scene Robby").empty() || count("error: scene \"Robby\" does not exist") == 1;
  }
};

PromoRun run(const std::string& args, const std::string& input = {}) {
  return {run_headless("--prefs :memory: --network-country us --seed 1 " + args, {.input = input})};
}

const double kFrame = 1.0 / 60;
const std::string kFiles = "http://services.embedded.invalid/files/";

TEST(PromotionScenario, AFreshInstallShowsTheHouseAdAndTheFeedFromItsOwnContentThenOpensTheLobby) {
  PromoRun r = run("--seconds 30");
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  Lines scenes = r.events("scene ");
  ASSERT_GE(scenes.size(), 5u);
  EXPECT_EQ(Lines(scenes.begin(), scenes.begin() + 4),
            (Lines{"scene Opening", "scene GDPR_MARLWOODS", "scene 1_AD", "scene PROMO_FEED"}));
  EXPECT_EQ(scenes.at(4), "scene PROMO_LOGO");
  // The house ad: the sheet, a picture decoded and shown, this game's values stored.
  EXPECT_EQ(r.count("SHOW ADS"), 1);
  EXPECT_EQ(r.count("SHOW ADS_IMG"), 1);
  EXPECT_GE(r.count("EVENT 1,2,3 : 1/0/3"), 1);
  EXPECT_EQ(r.pref("EVENT1"), 1);
  EXPECT_EQ(r.pref("EVENT2"), 0);
  EXPECT_EQ(r.pref("EVENT3"), 3);
  double ad = r.time_of("scene 1_AD"), feed = r.time_of("scene PROMO_FEED"), logo = r.time_of("scene PROMO_LOGO");
  EXPECT_NEAR(feed - ad, 6.5, 2 * kFrame);
  // The feed: its picture downloaded, the screen left by its 15 s timer.
  Lines done = r.events("http_done " + kFiles);
  EXPECT_EQ(
      std::count_if(done.begin(), done.end(), [](const std::string& e) { return e.find("/data 200 ") != e.npos; }), 2)
      << "the house ad's picture and the feed's";
  EXPECT_EQ(r.count("go next"), 1);
  EXPECT_NEAR(logo - feed, 15, 2 * kFrame);
  EXPECT_TRUE(r.reached_lobby()) << r.process.output;
  EXPECT_EQ(r.pref("Language"), 0);
  EXPECT_EQ(r.pref("bgm"), 0) << "the logo scene lets the music play";
  // Nothing went wrong on the way but, for now, the lobby's absence.
  Lines errors;
  std::copy_if(r.log.begin(), r.log.end(), std::back_inserter(errors), [](const std::string& l) {
    return l.rfind("error: ", 0) == 0 && l != "error: scene \"Robby\" does not exist";
  });
  EXPECT_EQ(errors, Lines{});
}

TEST(PromotionScenario, OfflineTheScreensPassThroughTheirFailurePaths) {
  PromoRun r = run("--offline --seconds 16");
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.count("NO INTERNET"), 1);
  EXPECT_GE(r.count("EVENT 1,2,3 : 0,0,0"), 1);
  EXPECT_GE(r.count("Internet Error"), 1);
  EXPECT_EQ(r.count("SHOW ADS"), 0);
  EXPECT_EQ(r.pref("EVENT1"), 0);
  double feed = r.time_of("scene PROMO_FEED"), logo = r.time_of("scene PROMO_LOGO");
  ASSERT_GT(feed, 0);
  EXPECT_NEAR(feed - r.time_of("scene 1_AD"), 6.5, 2 * kFrame);
  EXPECT_LE(logo - feed, 2 * kFrame + 1e-6) << "the feed screen leaves as soon as its download fails";
  EXPECT_TRUE(r.reached_lobby()) << r.process.output;
}

// A publisher's sheet with this game's switch set to FALSE.
TEST(PromotionScenario, TheSheetSwitchingTheGameOffQuitsIt) {
  LoopbackServer server;
  std::string sheet = "t\n\n";
  for (int i = 0; i < 5; ++i) sheet += "g\tcom.other" + std::to_string(i) + "\tnone\tnone\thttps://a.example/\n";
  sheet += "EVENTS\n\tcom.marlwoods.qvt\ta4\tb5\tc6\tFALSE\n";
  server.server().Get(R"(/spreadsheets/u/0/d/([^/]+)/export)", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(sheet, "text/tab-separated-values");
  });
  server.start();
  PromoRun r = run("--scene 1_AD --seconds 10 --set sheets_base=" + server.url(""));
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.count("EVENT 1,2,3 : 4/5/6"), 1);
  EXPECT_EQ(r.count("end game"), 1);
  EXPECT_EQ(r.events("quit").size(), 1u);
  EXPECT_TRUE(r.events("scene PROMO_FEED").empty()) << "the run ended on the house ad";
  EXPECT_EQ(r.pref("EVENT3"), 6);
}

// Hostile content: pictures far beyond the caps, a file: store address, a javascript: link and a
// sheet of 10 MiB; each refused with its line while the screens move on.
TEST(PromotionScenario, HostileContentIsRefusedAndTheScreensMoveOn) {
  LoopbackServer server;
  const std::string huge_png = png_claiming(20000, 20000);
  std::string sheet;  // written once the server has its port
  std::atomic<bool> huge_sheet{false};
  server.server().Get("/spreadsheets/u/0/d/1qvt-house-ad_sample/export",
                      [&](const httplib::Request&, httplib::Response& res) {
                        res.set_content(huge_sheet ? std::string(10u << 20, '\t') : sheet, "text/tab-separated-values");
                      });
  server.server().Get("/files/big/data",
                      [&](const httplib::Request&, httplib::Response& res) { res.set_content(huge_png, "image/png"); });
  server.server().Get("/files/promotion_android.json", [](const httplib::Request&, httplib::Response& res) {
    Json entity;
    for (int n = 1; n <= 6; ++n) {
      entity["UUID_IMG_" + std::to_string(n)] = "small";
      entity["URL_" + std::to_string(n)] = "javascript:alert(document.cookie)";
    }
    res.set_content(Json{{"entities", {entity}}}.dump(), "application/json");
  });
  server.server().Get("/files/small/data", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(
        read_text_file(std::string(FLICK_ASSETS_DIR) + "/promotion/files/57fa0d1a-8954-5664-a682-3cd27c8537ed.png"),
        "image/png");
  });
  server.start();
  sheet = "t\n\n";
  for (int i = 0; i < 5; ++i)
    sheet += "g\tcom.other" + std::to_string(i) + "\t" + server.url("/files/big/data") + "\tnone\tfile:///etc/passwd\n";
  std::string input = "1 send HouseAd OpenURL_\n10 send Feed intoad\n";
  PromoRun r =
      run("--scene 1_AD --seconds 23 --set sheets_base=" + server.url("") + " --set feed_base=" + server.url("/files/"),
          input);
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.count("SHOW ADS"), 1);
  EXPECT_EQ(r.count("SHOW ADS_IMG"), 0) << "the 20000 x 20000 picture is not shown";
  EXPECT_FALSE(r.events("http_fail " + server.url("/files/big/data")).empty()) << r.process.output;
  EXPECT_EQ(r.count("error: open_url: refused (scheme): file:///etc/passwd"), 1);
  EXPECT_EQ(r.count("error: open_url: refused (scheme): javascript:alert(document.cookie)"), 1);
  EXPECT_TRUE(r.events("url ").empty()) << "nothing was opened";
  EXPECT_EQ(r.count("go next"), 1);
  Lines scenes = r.events("scene ");
  EXPECT_EQ(scenes, (Lines{"scene 1_AD", "scene PROMO_FEED", "scene PROMO_LOGO"}));

  huge_sheet = true;
  PromoRun big = run("--scene 1_AD --seconds 7 --set sheets_base=" + server.url(""));
  ASSERT_EQ(big.process.exit_code, 0) << big.process.output;
  EXPECT_EQ(big.count("NO INTERNET"), 1);
  EXPECT_EQ(big.count("SHOW ADS"), 0);
  EXPECT_FALSE(big.events("http_fail " + server.url("/spreadsheets/")).empty());
  EXPECT_EQ(big.events("scene "), (Lines{"scene 1_AD", "scene PROMO_FEED"}));
}

}  // namespace
}  // namespace flick::testing
