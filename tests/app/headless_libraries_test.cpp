// A headless run of the real binary maps no window, GPU, audio or text-shaping library: those
// live in the window module, loaded only by runs that open a window. Nor, in a run that draws no
// text and decodes no picture, the font lookup's or the image decoder's libraries.
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include "support/process.h"

namespace flick::testing {
namespace {

// Every file the dynamic loader opened during the command (LD_DEBUG=files), by base name.
std::set<std::string> loaded_libraries(const std::string& output) {
  std::set<std::string> out;
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    auto at = line.find("file=");
    if (at == std::string::npos) continue;
    std::string path = line.substr(at + 5, line.find_first_of(" \t", at + 5) - at - 5);
    out.insert(path.substr(path.rfind('/') + 1));
  }
  return out;
}

TEST(HeadlessRun, MapsNoWindowAudioTextShapingOrGpuLibrary) {
  ProcessResult r = run_process("LD_DEBUG=files " FLICKGAME_BINARY
                                " --headless --scene Match --prefs :memory: "
                                "--seed 1 --seconds 2 --assets " FLICK_ASSETS_DIR);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  std::set<std::string> libraries = loaded_libraries(r.output);
  ASSERT_TRUE(libraries.count("libc.so.6")) << "the loader's report was not read:\n" << r.output.substr(0, 2000);
  const char* forbidden[] = {
      "libSDL2",  "libGL",      "libEGL",          "libepoxy",      "libpulse",    "libasound", "libharfbuzz",
      "libX11",   "libwayland", "libflick_window", "libfontconfig", "libfreetype", "libexpat",  "libflick_fontconfig",
      "libpng16", "libjpeg",    "libflick_png"};
  for (const std::string& lib : libraries)
    for (const char* prefix : forbidden) EXPECT_NE(lib.rfind(prefix, 0), 0u) << lib << " is mapped by a headless run";
}

TEST(HeadlessRun, AWindowWithoutItsModuleStopsWithTheModuleNamedBeforeTheStore) {
  TempDir dir;
  std::string store = dir.file("prefs.sqlite3");
  // The executable's folder holds the module; copied alone elsewhere, the game finds none.
  ASSERT_EQ(run_process("cp " FLICKGAME_BINARY " " + dir.file("flickgame")).exit_code, 0);
  ProcessResult r = run_process("FLICK_MODULE_DIR= " + dir.file("flickgame") + " --assets " FLICK_ASSETS_DIR +
                                " --scene Match --prefs " + store + " --frames 1");
  EXPECT_EQ(r.exit_code, 2) << r.output;
  EXPECT_NE(r.output.find("error: module window not found: " + dir.file("libflick_window.so") + " (absent)"),
            std::string::npos)
      << r.output;
  EXPECT_FALSE(std::ifstream(store).good()) << "nothing touched the store";
}

}  // namespace
}  // namespace flick::testing
