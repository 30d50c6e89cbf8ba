// The lobby as a player sees it, through the real binary with no display: the footballer in the
// first kit on the pitch, the best-score panel with the settings' gear, the skin counter and its
// caption below his feet between the arrows (the left one dimmed at skin 1), PLAY and the
// leaderboard; another kit after browsing; the exit panel after the back key; the sound settings;
// a board of the leaderboard with its back arrow. In English and in Japanese.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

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
bool grey_track(const std::uint8_t* c) { return c[0] > 70 && c[0] < 110 && c[2] > 100 && c[2] < 140; }
bool face(const std::uint8_t* c) {
  return c[0] > 200 && c[1] > 150 && c[1] < 230 && c[2] > 120 && c[2] < 200 && c[0] > c[2] + 30;
}

// The lobby in English, started at "Robby"; `scene_args` can start elsewhere. Only the error lines
// in `allowed` may be written.
Picture shoot(const TempDir& dir, const std::string& name, const std::string& input = {}, double seconds = 2,
              const std::string& args = "--scene Robby", const std::vector<std::string>& allowed = {}) {
  std::string png = artefact_path(name);
  std::string script;
  if (!input.empty()) {
    script = dir.file(name + ".input");
    std::FILE* f = std::fopen(script.c_str(), "w");
    std::fputs(input.c_str(), f);
    std::fclose(f);
    script = " --input " + script;
  }
  ProcessResult run = run_process(windowed_env(dir.path()) +
                                  FLICKGAME_BINARY " --assets " FLICK_ASSETS_DIR " --prefs :memory: --seed 1 " + args +
                                  " --seconds " + std::to_string(seconds) + script + " --screenshot " + png);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  // The lobby runs without an error line: catalogue, materials, play services, banner.
  for (std::size_t at = run.output.find("error: "); at != std::string::npos; at = run.output.find("error: ", at + 1)) {
    std::string line = run.output.substr(at, run.output.find('\n', at) - at);
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), line), allowed.end()) << line;
  }
  Picture p;
  EXPECT_TRUE(read_picture(png, p)) << png;
  EXPECT_EQ(p.image.width, 720);
  EXPECT_EQ(p.image.height, 1280);
  return p;
}

// The Japanese lobby: the first visit writes English, so the language is chosen in a match, which
// goes back to the lobby through its pause panel (no ad controller in this run: its one line).
constexpr const char* kJapanese = "0.5 pref Language=int:2\n3.5 key back\n3.9 click UI_PAUSE/Main\n";
constexpr double kJapaneseLobby = 4.95;  // when "Robby" opens
const std::vector<std::string> kNoAdController = {
    "error: \"ScripBox\" (Game): FullAD_Ingame.instance is not set: no interstitial is shown"};

std::string at(double base, double t, const std::string& verb) { return std::to_string(base + t) + " " + verb + "\n"; }

TEST(LobbyScreenshots, CharacterCounterButtonsAndExitPanelShowWhatMustBeThere) {
  TempDir dir;
  Picture lobby = shoot(dir, "lobby.png");
  // The shirt (the red crowd in the stands behind stays outside this box).
  EXPECT_GT(lobby.count(290, 360, 430, 460, kit_red), 4000) << "the footballer in the red first kit";
  EXPECT_GT(lobby.count(0, 100, 720, 224, panel_blue), 60000) << "the best-score panel";
  EXPECT_GT(lobby.count(0, 100, 720, 224, white), 1500) << "its title and the score";
  EXPECT_GT(lobby.count(624, 120, 708, 204, white), 800) << "the settings' gear";
  EXPECT_GT(lobby.count(330, 260, 400, 330, face), 500) << "the face below the panel";
  // Below his feet, clear of him: the boots above the plate, the caption and the counter in it.
  EXPECT_GT(lobby.count(300, 690, 420, 740, [](const std::uint8_t* c) { return c[0] < 50 && c[1] < 50; }), 800)
      << "the boots, above the plate";
  EXPECT_GT(lobby.count(250, 767, 470, 797, [](const std::uint8_t* c) { return c[0] > 200 && c[2] > 230; }), 120)
      << "the caption";
  EXPECT_GT(lobby.count(210, 800, 510, 870, white), 800) << "the counter 1/23";
  EXPECT_LT(lobby.count(50, 760, 170, 880, white), 100) << "the left arrow, dimmed at skin 1";
  EXPECT_GT(lobby.count(50, 760, 170, 880, [](const std::uint8_t* c) { return c[0] > 80 && c[2] > 90; }), 4000)
      << "but still there";
  EXPECT_GT(lobby.count(550, 760, 670, 880, white), 2000) << "the right arrow";
  EXPECT_GT(lobby.count(100, 935, 620, 1065, green_button), 50000) << "PLAY";
  EXPECT_GT(lobby.count(160, 1090, 560, 1170, blue_button), 25000) << "the leaderboard";

  std::string rights;
  for (int i = 0; i < 6; ++i) rights += std::to_string(0.5 + 0.2 * i) + " click UI_NORMAL/Skin/Right\n";
  Picture browsed = shoot(dir, "lobby_skin7.png", rights);
  EXPECT_GT(browsed.count(290, 360, 430, 460, kit_pink), 4000) << "skin 7's pink kit";
  EXPECT_LT(browsed.count(290, 360, 430, 460, kit_red), 500);
  EXPECT_GT(browsed.count(50, 760, 170, 880, white), 2000) << "the left arrow lit again";

  Picture exit_panel = shoot(dir, "lobby_exit_panel.png", "1 key back\n");
  EXPECT_GT(exit_panel.count(150, 690, 570, 780, green_button), 25000) << "stay";
  EXPECT_GT(exit_panel.count(150, 800, 570, 890, red_button), 25000) << "quit";
  EXPECT_EQ(exit_panel.count(100, 935, 620, 1065, green_button), 0) << "PLAY is hidden";
}

// The counter's caption below the footballer and the dimmed arrow, the sound settings over the
// dimmed lobby, and a board with its back arrow, in both languages.
TEST(LobbyScreenshots, CaptionDimmedArrowSettingsPanelAndTheBoardsBackArrowInEnglishAndJapanese) {
  struct Language {
    const char* name;
    std::string prefix;
    double lobby;
    std::string args;
    std::vector<std::string> allowed;
  } languages[] = {{"en", "", 0, "--scene Robby", {}},
                   {"ja", kJapanese, kJapaneseLobby, "--scene Match", kNoAdController}};
  for (const Language& l : languages) {
    SCOPED_TRACE(l.name);
    TempDir dir;
    std::string lang = l.name;
    Picture lobby = shoot(dir, "lobby_" + lang + ".png", l.prefix, l.lobby + 1.5, l.args, l.allowed);
    EXPECT_GT(lobby.count(300, 690, 420, 740, [](const std::uint8_t* c) { return c[0] < 50 && c[1] < 50; }), 800)
        << "the boots, above the plate";
    EXPECT_GT(lobby.count(230, 767, 490, 797, [](const std::uint8_t* c) { return c[0] > 200 && c[2] > 230; }), 120)
        << "the caption, in the plate below him";
    EXPECT_GT(lobby.count(210, 800, 510, 870, white), 800) << "the counter";
    EXPECT_LT(lobby.count(50, 760, 170, 880, white), 100) << "the left arrow, dimmed";
    EXPECT_GT(lobby.count(550, 760, 670, 880, white), 2000) << "the right arrow";

    // Music switched off earlier: its switch shows off (grey, the knob left), effects on (green).
    Picture settings =
        shoot(dir, "lobby_settings_" + lang + ".png", l.prefix + at(l.lobby, 1, "click UI_NORMAL/Top/Gear"),
              l.lobby + 2, l.args + " --pref music_off=int:1", l.allowed);
    EXPECT_GT(settings.count(110, 380, 610, 880, panel_blue), 150000) << "the panel";
    EXPECT_GT(settings.count(250, 380, 470, 450, white), 600) << "its title";
    EXPECT_GT(settings.count(120, 520, 300, 570, white), 300) << "the music caption";
    EXPECT_GT(settings.count(120, 636, 400, 686, white), 300) << "the effects caption";
    EXPECT_GT(settings.count(475, 515, 597, 575, grey_track), 2000) << "music: off";
    EXPECT_GT(settings.count(480, 520, 535, 570, white), 1000) << "its knob on the left";
    EXPECT_GT(settings.count(475, 631, 597, 691, green_button), 3000) << "effects: on";
    EXPECT_GT(settings.count(540, 636, 595, 686, white), 1000) << "its knob on the right";
    EXPECT_GT(settings.count(180, 765, 540, 855, blue_button), 25000) << "Close";
    EXPECT_EQ(settings.count(100, 935, 620, 1065, green_button), 0) << "the lobby dimmed under it";

    Picture board = shoot(dir, "lobby_board_" + lang + ".png",
                          l.prefix + at(l.lobby, 1, "click UI_NORMAL/Bottom/Leaderboard") +
                              at(l.lobby, 1.8, "click PlayServices/Screen/Board"),
                          l.lobby + 2.5, l.args, l.allowed);
    EXPECT_GT(board.count(46, 153, 130, 237, white), 150) << "the back arrow in the title band";
    EXPECT_GT(board.count(200, 160, 520, 230, white), 800) << "the board's title";
    EXPECT_GT(board.count(210, 1100, 510, 1170, [](const std::uint8_t* c) { return c[2] > 200 && c[0] < 90; }), 15000)
        << "Close";
  }
}

}  // namespace
}  // namespace flick
