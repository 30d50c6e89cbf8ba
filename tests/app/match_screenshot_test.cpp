// The match as a player sees it, through the real binary with no display: at the start, just
// after the first flick and at game over, played with the reference swipes. The camera looks a
// little above the ball, so the ball and the kicker stand on the pitch in the lower half and the
// goal, with the stands behind it, sits below the score bar and the pause button.
#include <gtest/gtest.h>

#include "support/screenshot.h"

namespace flick {
namespace {

using namespace flick::testing;

bool grass(const std::uint8_t* c) { return c[1] > c[0] + 25 && c[1] > c[2] + 25; }
bool white(const std::uint8_t* c) { return c[0] > 215 && c[1] > 215 && c[2] > 215; }
bool dark(const std::uint8_t* c) { return c[0] < 70 && c[1] < 70 && c[2] < 80; }
bool kit_red(const std::uint8_t* c) { return c[0] > 150 && c[1] < 80 && c[2] < 80; }
bool face(const std::uint8_t* c) {
  return c[0] > 200 && c[1] > 150 && c[1] < 230 && c[2] > 120 && c[2] < 200 && c[0] > c[2] + 30;
}
bool boot(const std::uint8_t* c) { return c[0] < 45 && c[1] < 45 && c[2] < 45; }
bool hud_navy(const std::uint8_t* c) { return c[2] > c[0] + 15 && c[0] < 40 && c[1] < 60 && c[2] < 110; }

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

// The camera follows the ball (as of the last physics step, so a flicked ball runs a little
// ahead) looking above it: it sits low in the middle, white panels and black pentagons.
void expect_ball_low(const Picture& p, const char* when) {
  EXPECT_GT(p.count(300, 920, 420, 1060, white), 250) << when;
  EXPECT_GT(p.count(300, 920, 420, 1060, dark), 120) << when;
}

// The score bar is opaque and nothing is drawn over it: its strips that hold no text (along its
// top and bottom edges and between its three columns) are the panel's navy in every pixel.
void expect_hud_clear(const Picture& p, const char* when) {
  const int strips[][4] = {{40, 120, 680, 140}, {40, 266, 680, 284}, {232, 140, 252, 266}, {468, 140, 488, 266}};
  for (const auto& r : strips)
    EXPECT_EQ(p.count(r[0], r[1], r[2], r[3], hud_navy), (r[2] - r[0]) * (r[3] - r[1]))
        << when << ": the bar at " << r[0] << "," << r[1];
}

// The first row, from the top, that the crossbar fills (nine tenths white between the posts).
int crossbar_row(const Picture& p) {
  for (int y = 120; y < 900; ++y)
    if (p.count(110, y, 610, y + 1, white) > 450) return y;
  return -1;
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
  expect_ball_low(a, "start");
  // The score bar: its panel across the top, below the top banner's band of 100 rows, and the
  // white captions and numbers on it.
  EXPECT_GT(a.count(40, 140, 680, 280, white), 2500);
  expect_hud_clear(a, "start");
  // The goal ahead, whole below the bar and the pause button (its lower edge at row 380): the
  // crossbar, and both posts down to the grass.
  int bar = crossbar_row(a);
  EXPECT_GT(bar, 400) << "the crossbar clears the pause button";
  EXPECT_LT(bar, 560);
  EXPECT_GT(a.count(100, bar + 10, 130, bar + 160, white), 600) << "the left post";
  EXPECT_GT(a.count(585, bar + 10, 615, bar + 160, white), 600) << "the right post";
  // The kicker, whole: the face, the red shirt and the boots above the hint, nothing at the left edge.
  EXPECT_GT(a.count(180, 660, 280, 720, face), 200) << "the kicker's face";
  EXPECT_GT(a.count(170, 700, 300, 1060, kit_red), 2500) << "the kicker's kit";
  EXPECT_GT(a.count(180, 1050, 300, 1095, boot), 500) << "the kicker's boots";
  EXPECT_EQ(a.count(0, 600, 20, 1280, kit_red), 0) << "the kicker is not cut by the left edge";

  Shot kick = shoot(dir, "match_mid_shot.png", 4.35);
  EXPECT_NE(kick.run.output.find("427"), std::string::npos) << "the first swipe's dy is logged: " << kick.run.output;
  expect_pitch_below(kick.picture, "mid-shot");
  expect_ball_low(kick.picture, "mid-shot");
  expect_hud_clear(kick.picture, "mid-shot");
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
