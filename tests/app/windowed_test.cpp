#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/screenshot.h"

namespace flick {
namespace {

using namespace flick::testing;

const std::string kBin = FLICKGAME_BINARY;
const std::string kAssets = FLICK_TEST_DATA_DIR "/window_assets";

bool exactly(const std::uint8_t* p, int r, int g, int b) { return p[0] == r && p[1] == g && p[2] == b; }

int count_lines(const std::string& out, const std::string& line) {
  int n = 0;
  for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
  return n;
}

ProcessResult shoot(const TempDir& dir, const std::string& png, const std::string& extra) {
  return run_process(windowed_env(dir.path()) + kBin + " --assets " + kAssets +
                     " --scene Window --prefs :memory: " + "--screenshot " + png + " " + extra);
}

TEST(Windowed, TheScreenshotShowsTheSceneTheUiAndStandInsForBrokenAssets) {
  TempDir dir;
  std::string png = artefact_path("window_scene.png");
  ProcessResult r = shoot(dir, png, "--seconds 1");
  ASSERT_EQ(r.exit_code, 0) << r.output;
  Picture p;
  ASSERT_TRUE(read_picture(png, p));
  ASSERT_EQ(p.image.width, 720);
  ASSERT_EQ(p.image.height, 1280);

  // The unlit red ball in the middle of the view, the lit green pitch below, the sky above.
  EXPECT_TRUE(exactly(p.at(360, 640), 255, 0, 0));
  EXPECT_GT(p.count(0, 1150, 720, 1280, [](const std::uint8_t* c) { return c[1] > c[0] + 30 && c[1] > c[2] + 30; }),
            720 * 130 * 8 / 10);
  EXPECT_GT(p.count(300, 250, 700, 350, [](const std::uint8_t* c) { return c[2] > 180 && c[2] > c[0] + 30; }), 30000);
  // The broken texture and the missing model are magenta, and each said so once.
  EXPECT_GT(p.count(0, 0, 720, 1280, [](const std::uint8_t* c) { return exactly(c, 255, 0, 255); }), 5000);
  EXPECT_EQ(count_lines(r.output, "error: texture \"textures/nope.png\": no such file; drawn magenta"), 1) << r.output;
  EXPECT_EQ(
      count_lines(r.output, "error: model \"nope\": no model \"nope\" (models/nope.model); drawn as a magenta box"), 1);
  EXPECT_EQ(count_lines(r.output, "error: text: font \"Missing\""), 1);

  // The top bar, with its label's marked-up yellow word and its white number.
  EXPECT_TRUE(exactly(p.at(4, 4), 26, 51, 153));
  EXPECT_TRUE(exactly(p.at(715, 115), 26, 51, 153));
  EXPECT_GT(p.count(200, 20, 430, 100, [](const std::uint8_t* c) { return c[0] > 220 && c[1] > 220 && c[2] < 60; }),
            1500);
  EXPECT_GT(p.count(430, 20, 520, 100, [](const std::uint8_t* c) { return c[0] > 220 && c[1] > 220 && c[2] > 220; }),
            200);

  // The button is drawn exactly over its hit area: 300 × 100 centred 200 px above the bottom.
  int x0 = 720, y0 = 1280, x1 = -1, y1 = -1;
  for (int y = 0; y < 1280; ++y)
    for (int x = 0; x < 720; ++x)
      if (exactly(p.at(x, y), 255, 128, 0)) {
        x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
      }
  EXPECT_EQ(x0, 210);
  EXPECT_EQ(x1, 509);
  EXPECT_EQ(y0, 1280 - 250);
  EXPECT_EQ(y1, 1280 - 151);
  // Its dark caption, in the default font in place of the missing one.
  EXPECT_GT(p.count(260, 1040, 460, 1120, [](const std::uint8_t* c) { return c[0] < 60 && c[1] < 60; }), 400);
  // A caption too long for its label is drawn smaller, on one line inside the label (x 40 to 280,
  // 370 to 430 above the bottom).
  auto cyan = [](const std::uint8_t* c) { return c[0] < 40 && c[1] > 220 && c[2] > 220; };
  EXPECT_GT(p.count(40, 1280 - 430, 280, 1280 - 370, cyan), 300);
  EXPECT_EQ(p.count(0, 0, 720, 1280, cyan), p.count(40, 1280 - 430, 280, 1280 - 370, cyan));
  // The debug overlay's button in its rectangle (points from the top-left corner).
  EXPECT_GT(p.count(24, 154, 216, 206, [](const std::uint8_t* c) { return c[0] < 80 && c[1] < 80 && c[2] < 100; }),
            150 * 40);
}

TEST(Windowed, TheSameInputGivesTheSamePicture) {
  TempDir dir;
  ProcessResult first = shoot(dir, dir.file("a.png"), "--seconds 0.8");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  ProcessResult second = shoot(dir, dir.file("b.png"), "--seconds 0.8");
  ASSERT_EQ(second.exit_code, 0) << second.output;
  Picture a, b;
  ASSERT_TRUE(read_picture(dir.file("a.png"), a));
  ASSERT_TRUE(read_picture(dir.file("b.png"), b));
  EXPECT_TRUE(a.image.rgba == b.image.rgba);
}

TEST(Windowed, ButtonsAndTheOverlayAnswerTheScriptedPointer) {
  TempDir dir;
  // A click on the UI button by path; then the pointer pressed and let go on the overlay's button
  // (logical pixels from the bottom-left: the overlay's rectangle starts 150 points from the top).
  std::string script = dir.file("clicks.input");
  std::ofstream(script) << "0.35 click Button\n0.5 down 120 1100\n0.55 up 120 1100\n0.8 gui Debug\n";
  ProcessResult r = shoot(dir, dir.file("c.png"), "--seconds 1 --input " + script);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(count_lines(r.output, "button clicked"), 3) << r.output;
}

TEST(Windowed, NoDisplayIsAClearMessageThatSuggestsHeadless) {
  TempDir dir;
  ProcessResult r =
      run_process("env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 XDG_STATE_HOME=" + dir.path() + " " +
                  sanitizer_env() + kBin + " --assets " + kAssets + " --scene Window --prefs " + dir.file("p.db"));
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.output.find("error: cannot open a window"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
  EXPECT_FALSE(std::filesystem::exists(dir.file("p.db")));  // nothing touched the store
}

TEST(Windowed, ScreenshotUsageErrors) {
  struct Case {
    std::string args, error;
  } cases[] = {
      {"--screenshot x.png", "error: --screenshot needs --seconds S or --frames N"},
      {"--headless --screenshot x.png --frames 1", "error: --screenshot draws the game and cannot be combined"},
      {"--window 10by20", "error: --window: expected WxH"},
  };
  for (const Case& c : cases) {
    ProcessResult r = run_process(kBin + " --assets " + kAssets + " " + c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args;
    EXPECT_NE(r.output.find(c.error), std::string::npos) << c.args << ": " << r.output;
  }
}

TEST(Windowed, AnUnwritableScreenshotIsAnError) {
  TempDir dir;
  ProcessResult r = shoot(dir, dir.file("no/such/dir/x.png"), "--frames 2");
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.output.find("error: --screenshot: cannot write"), std::string::npos) << r.output;
}

// With no display, SDL would fall back to its offscreen driver and the game would play unseen:
// only a screenshot, or a driver named in SDL_VIDEODRIVER, may run so.
TEST(Windowed, WithoutADisplayOnlyAScreenshotOrANamedDriverRunsOffscreen) {
  TempDir dir;
  const std::string no_display =
      "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy "
      "LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true XDG_STATE_HOME=" +
      dir.path() + " " + sanitizer_env() + "timeout 60 " + kBin + " --assets " + kAssets +
      " --scene Window --frames 2 ";
  ProcessResult played = run_process(no_display + "--prefs " + dir.file("p.db"));
  EXPECT_EQ(played.exit_code, 2) << played.output;
  EXPECT_NE(played.output.find("no display? run with --headless"), std::string::npos) << played.output;
  EXPECT_FALSE(std::filesystem::exists(dir.file("p.db")));

  ProcessResult shot = run_process(no_display + "--prefs :memory: --screenshot " + dir.file("s.png"));
  EXPECT_EQ(shot.exit_code, 0) << shot.output;
  EXPECT_TRUE(std::filesystem::exists(dir.file("s.png")));
}

// A game played in a window logs to the player's log file from its first line; the run before is
// kept as flickgame.log.old; tool runs (a screenshot, a throwaway store) leave both alone.
TEST(Windowed, ThePlayersLogFileHasEachPlayedRunAndToolRunsLeaveItAlone) {
  TempDir dir;
  namespace fs = std::filesystem;
  const std::string log = dir.file("state/flickgame/flickgame.log");
  auto play = [&](const std::string& args) {
    return run_process(windowed_env(dir.file("state")) + "timeout 60 " + kBin + " --assets " + kAssets +
                       " --scene Window --seconds 0.3 " + args);
  };
  ProcessResult first = play("--prefs " + dir.file("p.db") + " --seed 1");
  ASSERT_EQ(first.exit_code, 0) << first.output;
  std::string first_log = read_text_file(log);
  EXPECT_EQ(first_log, first.output) << "every line, from the first of the start-up";
  EXPECT_NE(first_log.find("window: offscreen"), std::string::npos) << first_log;
  EXPECT_EQ(fs::status(dir.file("state/flickgame")).permissions() & fs::perms::mask, fs::perms::owner_all);
  EXPECT_EQ(fs::status(log).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write)
      << "the log is the user's alone";

  ProcessResult tool = play("--prefs :memory:");
  ASSERT_EQ(tool.exit_code, 0) << tool.output;
  ProcessResult shot = play("--prefs " + dir.file("p.db") + " --screenshot " + dir.file("s.png"));
  ASSERT_EQ(shot.exit_code, 0) << shot.output;
  EXPECT_EQ(read_text_file(log), first_log) << "tool runs write no log file";
  EXPECT_FALSE(fs::exists(log + ".old"));

  ProcessResult second = play("--prefs " + dir.file("p.db"));
  ASSERT_EQ(second.exit_code, 0) << second.output;
  EXPECT_EQ(read_text_file(log + ".old"), first_log) << "the last run's log is kept";
  EXPECT_EQ(read_text_file(log), second.output);
}

TEST(Windowed, ALogFileThatCannotBeOpenedIsOneLineAndThePlayGoesOn) {
  TempDir dir;
  std::ofstream(dir.file("state")) << "a file where the folder should be\n";
  ProcessResult r = run_process(windowed_env(dir.file("state")) + "timeout 60 " + kBin + " --assets " + kAssets +
                                " --scene Window --seconds 0.3 --prefs " + dir.file("p.db"));
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(count_lines(r.output, "error: log file: cannot write "), 1) << r.output;
  EXPECT_NE(r.output.find("this run logs to standard output only"), std::string::npos) << r.output;
}

}  // namespace
}  // namespace flick

namespace flick {
namespace {

using namespace flick::testing;

int frames_in(const std::string& stats_file) {
  std::string text = read_text_file(stats_file);
  auto at = text.find("\"frames\": ");
  return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 10);
}

// Played on the real clock, frames are paced to the game's frame-rate choice: the match's
// FrameManager turns "fps" 2 into 15 frames a second. (Only the upper bound is checked: a slow
// machine draws fewer frames, never more.)
TEST(WindowedRealClock, FramesArePacedToTheGamesFrameRate) {
  TempDir dir;
  std::string stats = dir.file("stats.json");
  ProcessResult r =
      run_process(windowed_env(dir.path()) +
                  FLICKGAME_BINARY " --assets " FLICK_ASSETS_DIR
                                   " --scene Match --prefs :memory: --pref fps=int:2 --seconds 2 --frame-stats " +
                  stats);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  int frames = frames_in(stats);
  EXPECT_GT(frames, 0);
  EXPECT_LE(frames, 2 * 15 + 4) << read_text_file(stats);
}

// A played window's first frame is on screen before anything of the scene is read: the stand-in
// for the scene's broken texture, which its first full frame reports, is not yet asked for.
TEST(WindowedRealClock, TheFirstFrameIsShownBeforeTheScenesFilesAreRead) {
  TempDir dir;
  auto run = [&](int frames, const std::string& stats) {
    return run_process(windowed_env(dir.path()) + kBin + " --assets " + kAssets +
                       " --scene Window --prefs :memory: --frames " + std::to_string(frames) + " --frame-stats " +
                       stats);
  };
  ProcessResult first = run(1, dir.file("one.json"));
  ASSERT_EQ(first.exit_code, 0) << first.output;
  EXPECT_EQ(count_lines(first.output, "drawn magenta"), 0) << first.output;
  EXPECT_NE(read_text_file(dir.file("one.json")).find("\"first_full_present_unix_ns\": 0"), std::string::npos);
  ProcessResult second = run(2, dir.file("two.json"));
  ASSERT_EQ(second.exit_code, 0) << second.output;
  EXPECT_GE(count_lines(second.output, "drawn magenta"), 1) << second.output;
  EXPECT_EQ(read_text_file(dir.file("two.json")).find("\"first_full_present_unix_ns\": 0"), std::string::npos);
}

TEST(WindowedRealClock, ScriptedClicksReachTheButtonsOnTheRealClock) {
  TempDir dir;
  std::string script = dir.file("clicks.input");
  std::ofstream(script) << "0.2 click Button\n";
  ProcessResult r = run_process(windowed_env(dir.path()) + kBin + " --assets " + kAssets +
                                " --scene Window --prefs :memory: --seconds 3 --input " + script);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(count_lines(r.output, "button clicked"), 1) << r.output;
}

}  // namespace
}  // namespace flick
