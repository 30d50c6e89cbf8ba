// Fonts are found when a text is first drawn: a window reports a font asset naming a family that
// is not installed once, when a label first draws it; a headless run, which draws nothing, never
// starts the font lookup at all.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/process.h"
#include "support/screenshot.h"

namespace flick::testing {
namespace {

namespace fs = std::filesystem;

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

TEST(FontCheckScenario, AFamilyThatIsNotInstalledIsOneErrorLineWhenItsTextIsFirstDrawn) {
  TempDir dir;
  const std::string assets = dir.file("assets");
  fs::copy(FLICK_ASSETS_DIR, assets, fs::copy_options::recursive);
  std::ofstream(assets + "/fonts/UI_EN.font", std::ios::trunc) << R"({"family": "No Such Family Anywhere"})";
  const std::string expected =
      "error: text: font \"UI_EN\": no installed font of the family \"No Such Family Anywhere\"; drawing in the "
      "default font\n";
  const std::string run = std::string(FLICKGAME_BINARY) + " --assets " + assets + " --scene Match --prefs :memory: ";
  // The match shows its panels, and their texts, once the count before the first ball is over.
  ProcessResult windowed =
      run_process(windowed_env(dir.path()) + run + "--frames 220 --screenshot " + dir.file("s.png"));
  EXPECT_EQ(windowed.exit_code, 0) << windowed.output;
  EXPECT_EQ(count_of(windowed.output, expected), 1u) << windowed.output;

  // With no font configuration to read, fontconfig complains as soon as it is started.
  ProcessResult headless =
      run_process("FONTCONFIG_FILE=" + dir.file("none.conf") + " " + run + "--headless --frames 2");
  EXPECT_EQ(headless.exit_code, 0) << headless.output;
  EXPECT_EQ(headless.output.find("error: text:"), std::string::npos) << headless.output;
  EXPECT_EQ(headless.output.find("Fontconfig"), std::string::npos) << "a headless run looks no font up\n"
                                                                   << headless.output;
}

}  // namespace
}  // namespace flick::testing
