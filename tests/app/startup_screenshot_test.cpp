// The start-up screens as a player sees them, through the real binary with no display: the
// opening splash, the Korean agreement panel with a ticked box, the EU notice in German and the
// exit panel.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/screenshot.h"

namespace flick {
namespace {

using namespace flick::testing;

bool white(const std::uint8_t* c) { return c[0] > 215 && c[1] > 215 && c[2] > 215; }
bool gold(const std::uint8_t* c) { return c[0] > 200 && c[1] > 150 && c[2] < 110; }
bool panel_blue(const std::uint8_t* c) { return c[2] > c[0] + 20 && c[0] < 40 && c[2] < 90; }
bool green_button(const std::uint8_t* c) { return c[1] > 130 && c[1] > c[0] + 60 && c[1] > c[2] + 40; }
bool red_button(const std::uint8_t* c) { return c[0] > 140 && c[0] > c[1] + 60; }
bool dark_text(const std::uint8_t* c) { return c[0] < 90 && c[1] < 100 && c[2] < 120; }

Picture shoot(const TempDir& dir, const std::string& name, const std::string& args, const std::string& input = {}) {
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
                                  FLICKGAME_BINARY " --assets " FLICK_ASSETS_DIR " --prefs :memory: " + args + script +
                                  " --screenshot " + png);
  EXPECT_EQ(run.exit_code, 0) << run.output;
  EXPECT_EQ(run.output.find("error: "), std::string::npos) << run.output;
  Picture p;
  EXPECT_TRUE(read_picture(png, p)) << png;
  EXPECT_EQ(p.image.width, 720);
  EXPECT_EQ(p.image.height, 1280);
  return p;
}

TEST(StartupScreenshots, SplashConsentPanelsAndExitPanelShowWhatMustBeThere) {
  TempDir dir;
  // The splash once the black cover has faded: the badge's golden ring, the white ball, the title.
  Picture opening = shoot(dir, "startup_opening.png", "--network-country us --seconds 3.5");
  EXPECT_GT(opening.count(100, 200, 620, 740, gold), 15000);
  EXPECT_GT(opening.count(260, 300, 540, 580, white), 7000);
  EXPECT_GT(opening.count(60, 760, 660, 860, white), 12000) << "the title";
  // Halfway through the fade the cover still darkens it.
  Picture fading = shoot(dir, "startup_opening_fading.png", "--network-country us --seconds 1.25");
  EXPECT_LT(fading.count(100, 200, 620, 740, gold), opening.count(100, 200, 620, 740, gold) / 4);

  // The Korean agreement: the panel, two light document boxes with dark text, box 0 ticked.
  Picture korea =
      shoot(dir, "startup_korean_agreement.png", "--system-language Korean --network-country us --seconds 5.4",
            "5 click UI_0_ALL/UI_CHECKIMG_KOREA/Item0/Box0\n");
  EXPECT_GT(korea.count(40, 190, 680, 1130, panel_blue), 100000);
  EXPECT_GT(korea.count(70, 400, 650, 640, dark_text), 4000) << "the terms of service";
  EXPECT_GT(korea.count(70, 800, 650, 1040, dark_text), 3000) << "the personal-information text";
  EXPECT_GT(korea.count(72, 662, 124, 714, green_button), 300) << "box 0's tick";
  EXPECT_EQ(korea.count(72, 1062, 124, 1114, green_button), 0) << "box 1 is clear";

  // The EU notice in German (row texts), with the green accept button.
  Picture eu = shoot(dir, "startup_eu_notice.png", "--network-country de --pref Language=int:7 --seconds 5");
  EXPECT_GT(eu.count(40, 190, 680, 1130, panel_blue), 100000);
  EXPECT_GT(eu.count(60, 320, 660, 780, white), 6000) << "three paragraphs";
  EXPECT_GT(eu.count(110, 950, 610, 1050, green_button), 30000);

  // The exit panel over the dimmed screen, its green stay and red quit buttons.
  Picture exit_panel = shoot(dir, "startup_exit_panel.png", "--network-country de --seconds 5", "4.5 key back\n");
  EXPECT_GT(exit_panel.count(150, 690, 570, 780, green_button), 25000);
  EXPECT_GT(exit_panel.count(150, 800, 570, 890, red_button), 25000);
  EXPECT_EQ(exit_panel.count(110, 950, 610, 1050, green_button), 0) << "the notice's accept button is hidden";
}

}  // namespace
}  // namespace flick
