// The local ad network's ads as a player sees them, through the real binary with no display: the
// top banner over the match (its HUD below the banner), the lobby's bottom banner, the
// interstitial with its close button, and the rewarded video's countdown. The lobby is a
// stand-in scene (its bottom banner, then the match after a second).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/screenshot.h"

namespace flick {
namespace {

using namespace flick::testing;

bool pink(const std::uint8_t* c) { return c[0] > 220 && c[1] > 70 && c[1] < 180 && c[2] > 130; }
bool purple(const std::uint8_t* c) { return c[2] > c[1] + 30 && c[0] > c[1] && c[2] > 40; }
bool white(const std::uint8_t* c) { return c[0] > 215 && c[1] > 215 && c[2] > 215; }
bool sky(const std::uint8_t* c) { return c[2] > 200 && c[1] > 170 && c[0] > 100 && c[0] < 220; }
bool grass(const std::uint8_t* c) { return c[1] > c[0] + 40 && c[1] > c[2] + 40; }

class AdScreenshots : public ::testing::Test {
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
  }
  static void TearDownTestSuite() { delete dir_; }
  static std::string assets() { return dir_->file("assets"); }

  // A windowed run from 1_AD (the controller's scene) with an input script, its last frame kept.
  Picture shoot(const std::string& name, double seconds, const std::string& input = {},
                const std::string& assets_dir = FLICK_ASSETS_DIR) {
    TempDir dir;
    std::string script;
    if (!input.empty()) {
      std::ofstream(dir.file("run.input")) << input;
      script = " --input " + dir.file("run.input");
    }
    std::string png = artefact_path(name);
    ProcessResult run = run_process(windowed_env(dir.path()) + FLICKGAME_BINARY + " --assets " + assets_dir +
                                    " --scene 1_AD --prefs :memory: --seed 1" + script + " --screenshot " + png +
                                    " --seconds " + std::to_string(seconds));
    EXPECT_EQ(run.exit_code, 0) << run.output;
    Picture p;
    EXPECT_TRUE(read_picture(png, p)) << png;
    return p;
  }
  static inline TempDir* dir_ = nullptr;
};

TEST_F(AdScreenshots, TheTopBannerSitsAboveTheMatchsHudAndTheBottomBannerInTheLobby) {
  // 1_AD at 0 s (its house ad runs 6.5 s), the lobby at 6.55 s, the match at 8.57 s: 4 s into the match.
  Picture match = shoot("ad_top_banner_match.png", 12.6, {}, assets());
  ASSERT_EQ(match.image.width, 720);
  // The phone banner, 640 x 100 in the middle of the top band; the band beside it is not the banner.
  EXPECT_GT(match.count(40, 0, 680, 100, pink), 640 * 100 * 6 / 10);
  EXPECT_EQ(match.count(0, 0, 36, 100, pink), 0);
  // The score bar below the band, and the pitch below that.
  EXPECT_GT(match.count(40, 120, 680, 140, [](const std::uint8_t* c) { return c[2] > c[0] && c[0] < 90; }),
            640 * 20 * 8 / 10);
  EXPECT_GT(match.count(40, 140, 680, 280, white), 2500);
  EXPECT_GT(match.count(0, 800, 720, 1280, grass), 720 * 480 * 7 / 10);

  Picture lobby = shoot("ad_bottom_banner_lobby.png", 7.3, {}, assets());
  // The full-width banner along the bottom edge; the phone banner still at the top.
  EXPECT_GT(lobby.count(0, 1180, 720, 1280, purple), 720 * 100 * 6 / 10);
  EXPECT_GT(lobby.count(40, 0, 680, 100, pink), 640 * 100 * 6 / 10);
  EXPECT_EQ(lobby.count(0, 300, 720, 1100, purple), 0);
}

TEST_F(AdScreenshots, TheInterstitialCoversTheScreenWithItsCloseButton) {
  Picture p = shoot("ad_interstitial.png", 2.3, "1.0 send AdController ShowAds_Full\n");
  // The portrait card over the whole screen: night sky down to the bottom, the top banner hidden.
  EXPECT_GT(p.count(0, 0, 720, 1280, purple), 720 * 1280 * 6 / 10);
  EXPECT_EQ(p.count(40, 0, 680, 100, pink), 0);
  // The close button in the top right corner: a dark square with its white cross.
  EXPECT_GT(p.count(612, 20, 700, 108, [](const std::uint8_t* c) { return c[0] < 40 && c[1] < 40 && c[2] < 60; }),
            88 * 88 / 3);
  EXPECT_GT(p.count(612, 20, 700, 108, white), 100);
}

TEST_F(AdScreenshots, TheRewardedVideoPlaysWithItsCountdown) {
  Picture p = shoot("ad_rewarded_countdown.png", 3.2,
                    "0.5 send AdController Show_Video_Ads_Admob 3 7\n1.1 send AdController Show_Video_Ads_Admob 3 7\n");
  // The race: sky above, the grass and track below, the countdown's dark pill at the top with text.
  EXPECT_GT(p.count(0, 0, 720, 500, sky), 720 * 500 / 3);
  EXPECT_GT(p.count(0, 640, 720, 1280, grass), 720 * 640 / 4);
  EXPECT_GT(p.count(180, 90, 540, 150, [](const std::uint8_t* c) { return c[0] < 70 && c[1] < 80 && c[2] < 100; }),
            360 * 60 / 2);
  EXPECT_GT(p.count(180, 90, 540, 150, white), 300);
}

}  // namespace
}  // namespace flick
