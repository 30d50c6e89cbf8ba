// Fonts are checked by a headless run as they are in a window: a font asset naming a family that
// is not installed is the same error line in both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/process.h"
#include "support/screenshot.h"

namespace flick::testing {
namespace {

namespace fs = std::filesystem;

TEST(FontCheckScenario, AFamilyThatIsNotInstalledIsTheSameErrorHeadlessAndInAWindow) {
  TempDir dir;
  const std::string assets = dir.file("assets");
  fs::copy(FLICK_ASSETS_DIR, assets, fs::copy_options::recursive);
  std::ofstream(assets + "/fonts/UI_EN.font", std::ios::trunc) << R"({"family": "No Such Family Anywhere"})";
  const std::string expected =
      "error: \"Localisation\" (FontManager): Font_UI 0: font \"UI_EN\" cannot be found (no installed family \"No "
      "Such Family Anywhere\"); those labels keep their default font\n";
  const std::string run = std::string(FLICKGAME_BINARY) + " --assets " + assets + " --scene Match --prefs :memory: ";
  ProcessResult headless = run_process(run + "--headless --frames 2");
  EXPECT_EQ(headless.exit_code, 0) << headless.output;
  EXPECT_NE(headless.output.find(expected), std::string::npos) << headless.output;
  ProcessResult windowed = run_process(windowed_env(dir.path()) + run + "--frames 2 --screenshot " + dir.file("s.png"));
  EXPECT_EQ(windowed.exit_code, 0) << windowed.output;
  EXPECT_NE(windowed.output.find(expected), std::string::npos) << windowed.output;

  ProcessResult shipped = run_process(std::string(FLICKGAME_BINARY) + " --assets " + FLICK_ASSETS_DIR +
                                      " --scene Match --prefs :memory: --headless --frames 2");
  EXPECT_EQ(shipped.output.find("(FontManager)"), std::string::npos) << "every shipped font is installed";
}

}  // namespace
}  // namespace flick::testing
