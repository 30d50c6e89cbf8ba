// The ads as a player meets them, through the real binary: the controller made in 1_AD and kept,
// the start-up skip on API level 31 and with Free_Pass, rewarded videos reached with `send`, the
// interstitial shown on leaving a match (the match under it sees no swipe), and a network that
// fills nothing. The lobby is a stand-in scene (a bottom banner, then the match).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "support/headless_run.h"

namespace flick::testing {
namespace {

using Json = nlohmann::json;

constexpr const char* kInterstitialUnit = "ca-app-pub-3940256099942544/1033173712";
constexpr const char* kRewardedUnit = "ca-app-pub-3940256099942544/5224354917";
constexpr const char* kBannerUnit = "ca-app-pub-3940256099942544/6300978111";
constexpr const char* kAgreed = " --prefs :memory: --pref GDPR_COUNTY_AGREE=int:1 --seed 1 ";

using AdRun = HeadlessRun;

AdRun run(const std::string& args, const std::string& input = {}, const std::string& assets = FLICK_ASSETS_DIR) {
  return run_headless("--network-country us " + args, {.input = input, .assets = assets});
}

// The shipped assets with a stand-in lobby: its bottom banner, then the match after a second.
class AdJourney : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir;
    std::filesystem::copy(FLICK_ASSETS_DIR, assets(), std::filesystem::copy_options::recursive);
    std::ofstream(assets() + "/scenes/Robby.scene") << R"({"objects": [
      {"name": "Main", "components": [{"type": "Main_Scirpt", "Next_Scene": "Loading_togame", "Wait_Time": 1}]},
      {"name": "Banner", "components": [{"type": "ADMOB_MAIN"}]}]})";
    // The promotion feed is passed at once: the house ad in 1_AD still runs its 6.5 s.
    std::ofstream(assets() + "/scenes/PROMO_FEED.scene") << R"({"objects": [
      {"name": "Main", "components": [{"type": "Main_Scirpt", "Next_Scene": "Robby", "Wait_Time": 0}]}]})";
    AdRun probe = run(std::string(kAgreed) + "--seconds 14", {}, assets());
    match_start_ = probe.times("scene Match").empty() ? 0 : probe.times("scene Match")[0];
  }
  static void TearDownTestSuite() { delete dir_; }
  static std::string assets() { return dir_->file("assets"); }
  // The reference swipes of a match, moved to the match's start.
  static std::string reference_match() {
    return shifted_script(read_text_file(FLICK_TEST_DATA_DIR "/match/reference_swipes.input"), match_start_);
  }
  static std::string at(double match_seconds) {
    char t[32];
    std::snprintf(t, sizeof t, "%.6f", match_start_ + match_seconds);
    return t;
  }
  static inline TempDir* dir_ = nullptr;
  static inline double match_start_ = 0;
};

TEST(AdScenario, TheStartRequestsAndTheTopBannerAreSkippedOnApiLevel31Only) {
  struct Case {
    const char* os;
    bool skipped;
  };
  for (const Case& c : {Case{"Android OS 11 / API-30 (RP1A)", false}, Case{"Android OS 12 / API-31 (SKQ1)", true},
                        Case{"Android OS 12L / API-32 (SP2A)", false}}) {
    SCOPED_TRACE(c.os);
    AdRun r = run(std::string(kAgreed) + "--seconds 5 --os-text '" + c.os + "'");
    ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
    Lines expected;
    if (!c.skipped)
      expected = {std::string("ad request interstitial ") + kInterstitialUnit,
                  std::string("ad banner ") + kBannerUnit + " phone top", "ad loaded banner top",
                  "ad loaded interstitial"};
    Lines got = r.events("ad ");
    std::erase_if(got, [](const std::string& e) { return e.rfind("ad ready", 0) == 0; });
    EXPECT_EQ(got, expected);
    EXPECT_EQ(r.shown("Ads/TopBanner"), !c.skipped);
  }
  // Started after Opening there are no globals: one error line, and the level counts as 0.
  AdRun late = run("--prefs :memory: --scene 1_AD --seconds 1");
  EXPECT_TRUE(late.logged_containing("Global_GameData.instance is not set: the API level counts as 0"));
  EXPECT_EQ(late.times(std::string("ad request interstitial ") + kInterstitialUnit).size(), 1u);
}

TEST(AdScenario, FreePassAsksForNothingAtStartYetShowingStillReachesTheNetwork) {
  AdRun r = run(std::string(kAgreed) + "--set ads_free_pass=true --seconds 6.5",
                "5.0 send AdController Show_Video_Ads_Admob 3 7\n"
                "5.2 send AdController ShowAds_Full\n"
                "5.9 send AdController ShowAds_Full\n");
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.pref("ADMOB_REWARD_TYPE"), nullptr);
  EXPECT_EQ(r.pref("ADMOB_REWARD_KEY"), nullptr);
  // The only requests: the first ShowAds_Full, and half a second after the video's attempt.
  Lines requests = r.events("ad request");
  EXPECT_EQ(requests, (Lines{std::string("ad request interstitial ") + kInterstitialUnit,
                             std::string("ad request rewarded ") + kRewardedUnit}));
  EXPECT_NEAR(r.times(std::string("ad request rewarded ") + kRewardedUnit).at(0), 5.5, 0.02);
  // No top banner; the lobby's own bottom banner takes no notice of the pass.
  for (const std::string& e : r.events("ad banner")) EXPECT_EQ(e.find(" top"), std::string::npos) << e;
  EXPECT_EQ(r.times("ad display interstitial").size(), 1u);
  EXPECT_NEAR(r.times("ad shown interstitial").at(0), 5.9, 0.02);
}

TEST(AdScenario, ARewardedVideoThroughSendStoresItsNumbersAndRewardsAfterItsCountdown) {
  AdRun r = run(std::string(kAgreed) + "--seconds 12",
                "4.8 send AdController RequsetAds\n"  // an interstitial is ready: no request
                "5.0 send AdController Show_Video_Ads_Admob 3 7\n"
                "5.6 send AdController Request_Ads_On\n"  // a video is ready: no request
                "5.7 send AdController Show_Video_Ads_Admob 4 8\n");
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.pref("ADMOB_REWARD_TYPE"), 4);
  EXPECT_EQ(r.pref("ADMOB_REWARD_KEY"), 8);
  EXPECT_EQ(r.events("ad request interstitial").size(), 1u);
  std::vector<double> shown = r.times("ad shown rewarded"), reward = r.times("ad reward coins 1");
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(reward.size(), 1u);
  EXPECT_NEAR(reward[0] - shown[0], 5.0, 0.04);
  EXPECT_EQ(r.times("ad dismissed rewarded"), reward);
  EXPECT_EQ(r.count("ad event: reward earned: coins 1"), 1);
  EXPECT_EQ(r.count("ad event: full screen dismissed: rewarded video"), 1);
  // One request from the first attempt, one after the dismissal: never while one is ready.
  EXPECT_EQ(r.events("ad request rewarded").size(), 2u);
  EXPECT_FALSE(r.shown("Ads/Rewarded"));
}

TEST_F(AdJourney, RestartFromGameOverShowsTheInterstitialAndTheNextMatchSeesNoSwipeUntilItCloses) {
  ASSERT_GT(match_start_, 7.5);
  // The next match starts about 21 s after this one; its ball takes flicks from 3.5 s on.
  double next = 21.05;
  std::string input = reference_match() + at(next + 4.0) + " down 360 300\n" + at(next + 4.1) + " move 366 460\n" +
                      at(next + 4.25) + " up 372 633\n" + at(next + 5.0) + " click Ads/Interstitial/Close\n" +
                      at(next + 6.0) + " down 360 300\n" + at(next + 6.1) + " move 375 450\n" + at(next + 6.25) +
                      " up 400 727\n";
  AdRun r = run(std::string(kAgreed) + "--seconds " + at(next + 6.6), input, assets());
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  // The lobby's bottom banner came and went with it; the top banner stayed.
  EXPECT_EQ(r.events("ad banner"), (Lines{std::string("ad banner ") + kBannerUnit + " phone top",
                                          std::string("ad banner ") + kBannerUnit + " smart bottom"}));
  EXPECT_EQ(r.events("ad remove_banner"), (Lines{"ad remove_banner bottom"}));
  EXPECT_TRUE(r.shown("Ads/TopBanner"));
  EXPECT_FALSE(r.shown("Ads/BottomBanner"));
  // Restart shows the interstitial loaded in 1_AD; the scene change goes ahead at once.
  std::vector<double> shown = r.times("ad shown interstitial"), matches = r.times("scene Match");
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(matches.size(), 2u);
  EXPECT_NEAR(shown[0], match_start_ + 20.0, 0.05);
  EXPECT_NEAR(matches[1] - shown[0], 1.0, 0.05);
  ASSERT_EQ(r.times("ad dismissed interstitial").size(), 1u);
  EXPECT_NEAR(r.times("ad dismissed interstitial")[0], match_start_ + next + 5.0, 0.05);
  // The swipe made under the ad (dy 333) was never seen; the one after closing it (dy 427) was.
  EXPECT_EQ(r.count("333"), 0);
  EXPECT_EQ(r.count("427"), 2);
  EXPECT_EQ(r.snapshot["statics"]["Game.remain_hit"], 1);
  EXPECT_FALSE(r.shown("Ads/Interstitial"));
  // Leaving asked for the next interstitial only through ShowAds_Full: none was asked for since.
  EXPECT_EQ(r.events("ad request interstitial").size(), 1u);
}

TEST_F(AdJourney, ANetworkWithoutFillLogsEachFailureAndRestartStillWorks) {
  AdRun r = run(std::string(kAgreed) + "--set ads_fill=0 --seconds " + at(22.5), reference_match(), assets());
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.events("scene "), (Lines{"scene Opening", "scene 1_AD", "scene PROMO_FEED", "scene Robby",
                                       "scene Loading_togame", "scene Match", "scene Loading_togame", "scene Match"}));
  // Nothing to show: the scene change goes ahead in the frame of the click's release.
  std::vector<double> loading = r.times("scene Loading_togame");
  ASSERT_EQ(loading.size(), 2u);
  EXPECT_NEAR(loading[1], match_start_ + 20.0, 0.04);
  EXPECT_EQ(r.count("ad event: interstitial failed to load: no fill"), 2) << "at start and on leaving";
  EXPECT_EQ(r.count("ad event: banner failed to load: no fill"), 2);
  EXPECT_TRUE(r.events("ad shown").empty());
  EXPECT_FALSE(r.shown("Ads/TopBanner"));
}

TEST_F(AdJourney, AutoplayClosesTheInterstitialOnceItsButtonIsOfferedAndPlaysOn) {
  AdRun r = run(std::string(kAgreed) + "--autoplay --scene Opening --matches 2 --seconds 200", {}, assets());
  ASSERT_EQ(r.process.exit_code, 0) << r.process.output;
  EXPECT_EQ(r.count("Gameover"), 2);
  std::vector<double> shown = r.times("ad shown interstitial"), closed = r.times("ad dismissed interstitial");
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(closed.size(), 1u);
  // The X is offered after 1 s and takes a press 0.3 s after it shows.
  EXPECT_NEAR(closed[0] - shown[0], 1.3, 0.05);
  EXPECT_LT(r.trace.back().time, 120) << "the bot ended the run";
}

}  // namespace
}  // namespace flick::testing
