// The lobby as a player sees it, through the real binary with no display: the footballer in the
// first kit on the pitch, the best-score panel, the skin counter between the arrows, PLAY and the
// leaderboard; another kit after browsing; the exit panel over it after the back key.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/screenshot.h"

namespace flick {
namespace {

using namespace flick::testing;

bool white(const std::uint8_t* c) { return c[0] > 215 && c[1] > 215 && c[2] > 215; }
bool kit_red(const std::uint8_t* c) { return c[0] > 150 && c[1] < 80 && c[2] < 80; }
bool kit_pink(const std::uint8_t* c) { return c[0] > 190 && c[1] > 60 && c[1] < 150 && c[2] > 100; }
bool panel_blue(const std::uint8_t* c) { return c[2] > c[0] + 20 && c[0] < 40 && c[2] < 90; }
bool green_button(const std::uint8_t* c) { return c[1] > 130 && c[1] > c[0] + 60 && c[1] > c[2] + 40; }
bool blue_button(const std::uint8_t* c) { return c[2] > 150 && c[2] > c[0] + 80; }
bool red_button(const std::uint8_t* c) { return c[0] > 140 && c[0] > c[1] + 60; }
bool face(const std::uint8_t* c) {
  return c[0] > 200 && c[1] > 150 && c[1] < 230 && c[2] > 120 && c[2] < 200 && c[0] > c[2] + 30;
}

Picture shoot(const TempDir& dir, const std::string& name, const std::string& input = {}) {
  std::string png = artefact_path(name);
  std::string script;
  if (!input.empty()) {
    script = dir.file(name + ".input");
    std::FILE* f = std::fopen(script.c_str(), "w");
    std::fputs(input.c_str(), f);
    std::fclose(f);
    script = " --input " + script;
  }
  ProcessResult run =
      run_process(windowed_env(dir.path()) +
                  FLICKGAME_BINARY " --assets " FLICK_ASSETS_DIR " --prefs :memory: --scene Robby --seconds 2" +
                  script + " --screenshot " + png);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The lobby runs without a single error line: catalogue, materials, play services, banner.
  std::size_t errors = 0;
  for (std::size_t at = run.output.find("error: "); at != std::string::npos; at = run.output.find("error: ", at + 1))
    ++errors;
  EXPECT_EQ(errors, 0u) << run.output;
  Picture p;
  EXPECT_TRUE(read_picture(png, p)) << png;
  EXPECT_EQ(p.image.width, 720);
  EXPECT_EQ(p.image.height, 1280);
  return p;
}

TEST(LobbyScreenshots, CharacterCounterButtonsAndExitPanelShowWhatMustBeThere) {
  TempDir dir;
  Picture lobby = shoot(dir, "lobby.png");
  // The shirt (the red crowd in the stands behind stays outside this box).
  EXPECT_GT(lobby.count(290, 410, 430, 560, kit_red), 8000) << "the footballer in the red first kit";
  EXPECT_GT(lobby.count(0, 100, 720, 224, panel_blue), 60000) << "the best-score panel";
  EXPECT_GT(lobby.count(0, 100, 720, 224, white), 1500) << "its title and the score";
  // The panel ends above the footballer's head, which shows whole below it.
  EXPECT_LT(lobby.count(0, 232, 720, 300, panel_blue), 200) << "nothing of the panel below its band";
  EXPECT_GT(lobby.count(320, 290, 400, 350, face), 300) << "the face under the panel";
  EXPECT_GT(lobby.count(210, 765, 510, 855, white), 800) << "the counter 1/23";
  EXPECT_GT(lobby.count(30, 750, 150, 870, white), 2000) << "the left arrow";
  EXPECT_GT(lobby.count(570, 750, 690, 870, white), 2000) << "the right arrow";
  EXPECT_GT(lobby.count(100, 935, 620, 1065, green_button), 50000) << "PLAY";
  EXPECT_GT(lobby.count(160, 1090, 560, 1170, blue_button), 25000) << "the leaderboard";

  std::string rights;
  for (int i = 0; i < 6; ++i) rights += std::to_string(0.5 + 0.2 * i) + " click UI_NORMAL/Skin/Right\n";
  Picture browsed = shoot(dir, "lobby_skin7.png", rights);
  EXPECT_GT(browsed.count(290, 410, 430, 560, kit_pink), 8000) << "skin 7's pink kit";
  EXPECT_LT(browsed.count(290, 410, 430, 560, kit_red), 500);

  Picture exit_panel = shoot(dir, "lobby_exit_panel.png", "1 key back\n");
  EXPECT_GT(exit_panel.count(150, 690, 570, 780, green_button), 25000) << "stay";
  EXPECT_GT(exit_panel.count(150, 800, 570, 890, red_button), 25000) << "quit";
  EXPECT_EQ(exit_panel.count(100, 935, 620, 1065, green_button), 0) << "PLAY is hidden";
}

}  // namespace
}  // namespace flick
