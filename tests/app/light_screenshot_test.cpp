// Effects fade a point light on past zero; drawn, a light below zero gives no light and takes
// none away, while its field keeps the negative value.
#include <gtest/gtest.h>

#include <fstream>

#include "support/screenshot.h"

namespace flick {
namespace {

using namespace flick::testing;

TEST(Lights, ANegativeIntensityIsDrawnAsNoLight) {
  TempDir dir;
  std::string assets = dir.file("assets");
  std::filesystem::copy(FLICK_TEST_DATA_DIR "/window_assets", assets, std::filesystem::copy_options::recursive);
  std::string scene = read_text_file(assets + "/scenes/Window.scene");
  const std::string light = R"({"type": "Light", "intensity": 2,)";
  ASSERT_NE(scene.find(light), std::string::npos);
  Picture pictures[3];
  const char* intensities[] = {"2", "0", "-3"};
  for (int i = 0; i < 3; ++i) {
    std::string s = scene;
    s.replace(s.find(light), light.size(), std::string(R"({"type": "Light", "intensity": )") + intensities[i] + ",");
    std::ofstream(assets + "/scenes/Lit.scene") << s;
    std::string png = dir.file("lit" + std::to_string(i) + ".png");
    ProcessResult r = run_process(windowed_env(dir.path()) + FLICKGAME_BINARY " --assets " + assets +
                                  " --scene Lit --prefs :memory: --frames 2 --screenshot " + png);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    ASSERT_TRUE(read_picture(png, pictures[i]));
  }
  EXPECT_FALSE(pictures[0].image.rgba == pictures[1].image.rgba);  // the light shows at all
  EXPECT_TRUE(pictures[2].image.rgba == pictures[1].image.rgba);
}

}  // namespace
}  // namespace flick
