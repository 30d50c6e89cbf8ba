// The match's feedback as a player sees it, in English and in Japanese: the count before the first
// ball, the swipe hint with its hand before the first flick, the GOAL! and MISS banners, the
// dimmed flick count of a finished ball, the score on the pause panel, and the game-over panel
// (the score, NEW BEST! beside it, the result line, the best score, Restart and a clear Lobby). Japanese is
// chosen the way a player would: the language preference is written after the save manager woke,
// then the match is restarted from the pause panel, so the new scene binds its labels in Japanese.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/screenshot.h"

namespace flick {
namespace {

using namespace flick::testing;

bool gold(const std::uint8_t* c) { return c[0] > 200 && c[1] > 160 && c[1] < 230 && c[2] < 120; }
bool salmon(const std::uint8_t* c) { return c[0] > 210 && c[1] > 100 && c[1] < 170 && c[2] > 90 && c[2] < 160; }
bool white(const std::uint8_t* c) { return c[0] > 215 && c[1] > 215 && c[2] > 215; }
bool pale(const std::uint8_t* c) { return c[0] > 200 && c[1] > 190 && c[2] > 180; }
bool light(const std::uint8_t* c) { return c[0] > 200 && c[1] > 205 && c[2] > 210; }
bool navy_text(const std::uint8_t* c) { return c[0] < 60 && c[1] < 70 && c[2] < 110 && c[2] > c[0]; }
bool hud_navy(const std::uint8_t* c) { return c[2] > c[0] + 15 && c[0] < 40 && c[1] < 60 && c[2] < 110; }

// The score bar's strips that hold no text are its opaque navy in every pixel: neither the
// stands behind it nor the effects in front of the camera (the goal's confetti) show on it.
void expect_hud_clear(const Picture& p) {
  const int strips[][4] = {{40, 120, 680, 140}, {40, 266, 680, 284}, {232, 140, 252, 266}, {468, 140, 488, 266}};
  for (const auto& r : strips)
    EXPECT_EQ(p.count(r[0], r[1], r[2], r[3], hud_navy), (r[2] - r[0]) * (r[3] - r[1]))
        << "the bar at " << r[0] << "," << r[1];
}

// The reference swipes (without their restart), shifted to start `shift` seconds later, after
// `prefix` lines.
std::string script(const TempDir& dir, const std::string& name, const std::string& prefix, double shift,
                   const std::string& extra) {
  std::ifstream in(FLICK_TEST_DATA_DIR "/match/reference_swipes.input");
  std::ostringstream out;
  out << prefix;
  for (std::string l; std::getline(in, l);) {
    if (l.empty() || l[0] == '#' || l.find("Restart") != std::string::npos) continue;
    auto space = l.find(' ');
    out << std::stod(l.substr(0, space)) + shift << l.substr(space) << "\n";
  }
  out << extra;
  std::string path = dir.file(name);
  std::ofstream(path) << out.str();
  return path;
}

Picture shoot(const TempDir& dir, const std::string& input, const std::string& name, double seconds) {
  Picture p;
  std::string png = artefact_path(name);
  ProcessResult run =
      run_process(windowed_env(dir.path()) +
                  FLICKGAME_BINARY " --assets " FLICK_ASSETS_DIR " --scene Match --prefs :memory: --seed 1 --input " +
                  input + " --screenshot " + png + " --seconds " + std::to_string(seconds));
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_TRUE(read_picture(png, p)) << png;
  return p;
}

TEST(MatchFeedbackScreenshots, HintBannersDimmedCountPauseScoreAndBestInEnglishAndJapanese) {
  // The Japanese run restarts at 3.9 s (the pause panel's buttons take a tap 0.3 s after it
  // opens); its match opens at about 4.93 s, so its swipes come 5 s later than the English ones
  // (four frames later within their match: the same shots).
  struct Language {
    const char* name;
    std::string prefix;
    double shift;
  } languages[] = {
      {"en", "", 0},
      {"ja", "0.5 pref Language=int:2\n3.5 key back\n3.9 click UI_PAUSE/Restart\n", 5.0},
  };
  for (const Language& l : languages) {
    SCOPED_TRACE(l.name);
    TempDir dir;
    std::string lang = l.name;
    std::string play = script(dir, "play.input", l.prefix, l.shift, "");
    std::string pause = script(dir, "pause.input", l.prefix, l.shift, std::to_string(6.5 + l.shift) + " key back\n");

    // Before the first ball: no score bar yet, the count in the middle (1.5 s in: "2"), and no
    // hint over the empty spot.
    Picture count = shoot(dir, play, "match_count_" + lang + ".png", 1.5 + l.shift);
    EXPECT_LT(count.count(40, 120, 680, 140, hud_navy), 640 * 20 / 10) << "no score bar while starting";
    EXPECT_GT(count.count(300, 430, 420, 570, white), 2500) << "the count's number";
    EXPECT_LT(count.count(70, 1090, 650, 1170, white), 100) << "no hint yet";

    // The first ball takes swipes: the hint's panel and text at the bottom and the pale hand above
    // it (3.9 s into the match it is in the middle of a stroke).
    Picture hint = shoot(dir, play, "match_hint_" + lang + ".png", 3.85 + l.shift);
    EXPECT_GT(hint.count(70, 1090, 650, 1170, white), 1500) << "the hint's text";
    EXPECT_GT(hint.count(300, 760, 460, 1080, pale), 2000) << "the hand";

    // The goal: the gold banner across the middle; the finished ball's flick count (in the HUD below
    // the top banner's band) is dimmed while the score and balls stay white.
    Picture goal = shoot(dir, play, "match_goal_" + lang + ".png", 5.6 + l.shift);
    EXPECT_GT(goal.count(110, 395, 610, 545, gold), 4000) << "GOAL! banner";
    EXPECT_GT(goal.count(300, 180, 420, 260, white), 250) << "the balls count";
    EXPECT_LT(goal.count(520, 180, 680, 260, white), 60) << "the flick count is dimmed";
    expect_hud_clear(goal);

    // The short ball: no MISS while it still rolls, then the salmon banner once it is at rest; the
    // count dimmed throughout.
    Picture rolling = shoot(dir, play, "match_rolling_" + lang + ".png", 10.7 + l.shift);
    EXPECT_LT(rolling.count(110, 395, 610, 545, salmon), 800) << "no MISS yet (a few pink shirts in the stands)";
    Picture miss = shoot(dir, play, "match_miss_" + lang + ".png", 11.7 + l.shift);
    EXPECT_GT(miss.count(110, 395, 610, 545, salmon), 3000) << "MISS banner";
    EXPECT_LT(miss.count(520, 180, 680, 260, white), 60) << "the flick count is dimmed";
    expect_hud_clear(miss);

    // Paused after the first goal: the score 1 right of its caption under the title; the banner
    // behind the panel.
    Picture paused = shoot(dir, pause, "match_pause_" + lang + ".png", 7 + l.shift);
    EXPECT_GT(paused.count(390, 390, 500, 460, white), 120) << "the score on the pause panel";
    EXPECT_LT(paused.count(110, 395, 610, 545, gold), 200) << "the banner is under the panel";

    // Game over on a fresh store: the score 2 with NEW BEST! beside it (no row of its own), the
    // result line below, the best score gold right of its caption, Restart blue, Lobby light with
    // dark text.
    Picture over = shoot(dir, play, "match_over_" + lang + ".png", 19.8 + l.shift);
    EXPECT_GT(over.count(300, 350, 420, 480, white), 1500) << "the score";
    EXPECT_GT(over.count(400, 318, 590, 378, gold), 6000) << "NEW BEST!, beside the score";
    EXPECT_GT(over.count(400, 318, 590, 378, navy_text), 200) << "its text";
    EXPECT_GT(over.count(220, 505, 500, 555, light), 400) << "the result line, Goals 2 / 3";
    EXPECT_GT(over.count(390, 585, 480, 640, gold), 150) << "the best score";
    EXPECT_GT(over.count(180, 665, 540, 775, [](const std::uint8_t* c) { return c[2] > 150 && c[0] < 60; }), 25000)
        << "Restart";
    EXPECT_GT(over.count(180, 805, 540, 915, light), 25000) << "Lobby, in a clear colour";
    EXPECT_GT(over.count(260, 830, 460, 890, navy_text), 300) << "its caption";
  }
}

}  // namespace
}  // namespace flick
