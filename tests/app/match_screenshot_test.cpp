// The match as a player sees it, through the real binary with no display: at the start, just
// after the first flick and at game over, played with the reference swipes.
#include <gtest/gtest.h>

#include "support/screenshot.h"

namespace flick {
namespace {

using namespace flick::testing;

bool grass(const std::uint8_t* c) { return c[1] > c[0] + 25 && c[1] > c[2] + 25; }
bool white(const std::uint8_t* c) { return c[0] > 215 && c[1] > 215 && c[2] > 215; }
bool dark(const std::uint8_t* c) { return c[0] < 70 && c[1] < 70 && c[2] < 80; }

struct Shot {
  ProcessResult run;
  Picture picture;
};

Shot shoot(const TempDir& dir, const std::string& name, double seconds) {
  Shot s;
  std::string png = artefact_path(name);
  s.run = run_process(windowed_env(dir.path()) +
                      FLICKGAME_BINARY " --assets " FLICK_ASSETS_DIR
                                       " --scene Match --prefs :memory: --seed 1 --input " FLICK_TEST_DATA_DIR
                                       "/match/reference_swipes.input --screenshot " +
                      png + " --seconds " + std::to_string(seconds));
  EXPECT_EQ(s.run.exit_code, 0) << s.run.output;
  EXPECT_TRUE(read_picture(png, s.picture)) << png;
  return s;
}

// The camera looks at the ball (as of the last physics step, so a flicked ball runs a little
// ahead): it sits about the middle of the picture, white panels and black pentagons.
void expect_ball_in_the_middle(const Picture& p, const char* when) {
  EXPECT_GT(p.count(300, 540, 420, 700, white), 250) << when;
  EXPECT_GT(p.count(300, 540, 420, 700, dark), 120) << when;
}

void expect_pitch_below(const Picture& p, const char* when) {
  EXPECT_GT(p.count(0, 700, 720, 1280, grass), 720 * 580 * 7 / 10) << when;
}

TEST(MatchScreenshots, StartMidShotAndGameOverShowWhatMustBeThere) {
  TempDir dir;
  Shot start = shoot(dir, "match_start.png", 3.6);
  ASSERT_EQ(start.picture.image.width, 720);
  ASSERT_EQ(start.picture.image.height, 1280);
  const Picture& a = start.picture;
  expect_pitch_below(a, "start");
  expect_ball_in_the_middle(a, "start");
  // The score bar: its panel across the top, below the top banner's band of 100 rows, and the
  // white captions and numbers on it.
  EXPECT_GT(a.count(40, 140, 680, 280, white), 2500);
  EXPECT_GT(a.count(40, 120, 680, 140, [](const std::uint8_t* c) { return c[2] > c[0] && c[0] < 90; }),
            640 * 20 * 8 / 10);
  // The goal frame ahead: white posts and net above the middle.
  EXPECT_GT(a.count(60, 180, 660, 520, white), 4000);

  Shot kick = shoot(dir, "match_mid_shot.png", 4.35);
  EXPECT_NE(kick.run.output.find("427"), std::string::npos) << "the first swipe's dy is logged: " << kick.run.output;
  expect_pitch_below(kick.picture, "mid-shot");
  expect_ball_in_the_middle(kick.picture, "mid-shot");
  EXPECT_NE(kick.picture.image.rgba, a.image.rgba);

  Shot over = shoot(dir, "match_game_over.png", 19.8);
  const Picture& c = over.picture;
  // The game-over panel: a dark blue card in the middle, its white title and score, and the
  // blue restart button.
  EXPECT_GT(c.count(120, 160, 600, 960, [](const std::uint8_t* p) { return p[2] > p[0] + 20 && p[0] < 60; }),
            480 * 800 * 6 / 10);
  EXPECT_GT(c.count(140, 230, 580, 330, white), 1500);  // "GAME OVER"
  EXPECT_GT(c.count(220, 340, 500, 520, white), 1500);  // the score
  EXPECT_GT(c.count(200, 660, 520, 760, [](const std::uint8_t* p) { return p[2] > 150 && p[0] < 60; }), 15000);
}

}  // namespace
}  // namespace flick
