// A label whose text is far longer than its box (a language-table cell of millions of
// characters) draws what fits, cut at its box, with one error line per label.
#include <gtest/gtest.h>

#include <fstream>

#include "support/screenshot.h"

namespace flick {
namespace {

using namespace flick::testing;

int count_lines(const std::string& out, const std::string& line) {
  int n = 0;
  for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++n;
  return n;
}

TEST(LongLabels, FiveMillionCharactersAreCutAtTheLabelsBoxWithOneErrorLineEach) {
  TempDir dir;
  std::string assets = dir.file("assets");
  std::filesystem::copy(FLICK_TEST_DATA_DIR "/window_assets", assets, std::filesystem::copy_options::recursive);
  // Words that wrap, with a line break now and then; and one word that no shrinking fits.
  std::string words, word(5'000'000, 'W');
  while (words.size() < 5'000'000) words += words.size() % 1000 > 990 ? "\n" : "cut ";
  words.resize(5'000'000);
  std::string escaped;
  for (char c : words) escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
  std::ofstream(assets + "/scenes/Long.scene") << R"({"objects": [
    {"name": "Words", "components": [{"type": "UILabel", "anchor_min": [0, 0], "anchor_max": [0, 0],
      "offset": [360, 900], "size": [400, 200], "font_size": 30, "color": [0, 1, 1, 1], "text": ")"
                                               << escaped << R"("}]},
    {"name": "Word", "components": [{"type": "UILabel", "anchor_min": [0, 0], "anchor_max": [0, 0],
      "offset": [360, 300], "size": [400, 100], "font_size": 40, "color": [1, 1, 0, 1], "overflow": "Shrink",
      "text": ")" << word << R"("}]}]})";

  std::string png = artefact_path("long_labels.png");
  ProcessResult r = run_process(windowed_env(dir.path()) + FLICKGAME_BINARY " --assets " + assets +
                                " --scene Long --prefs :memory: --seconds 1 --screenshot " + png);
  ASSERT_EQ(r.exit_code, 0) << r.output.substr(0, 2000);
  EXPECT_EQ(count_lines(r.output, "error: label \"Words\": its text does not fit its box and is cut (5000000 bytes)"),
            1)
      << r.output.substr(0, 2000);
  EXPECT_EQ(count_lines(r.output, "error: label \"Word\": its text does not fit its box and is cut (5000000 bytes)"),
            1);
  EXPECT_EQ(count_lines(r.output, "error: "), 2) << r.output.substr(0, 2000);

  // Each text fills its box (logical x 160 to 560, with half a character of overhang on each side; Words 800 to 1000
  // above the bottom, Word 250 to 350) and nothing of it is drawn outside.
  Picture p;
  ASSERT_TRUE(read_picture(png, p));
  auto cyan = [](const std::uint8_t* c) { return c[0] < 60 && c[1] > 200 && c[2] > 200; };
  auto yellow = [](const std::uint8_t* c) { return c[0] > 90 && c[1] > 90 && c[2] < 60; };
  int cyan_in = p.count(160 - 15, 1280 - 1000, 560 + 15, 1280 - 800, cyan);
  int yellow_in = p.count(160 - 20, 1280 - 350, 560 + 20, 1280 - 250, yellow);
  EXPECT_GT(cyan_in, 400 * 200 / 20);
  EXPECT_GT(yellow_in, 400);
  EXPECT_EQ(p.count(0, 0, 720, 1280, cyan), cyan_in);
  EXPECT_EQ(p.count(0, 0, 720, 1280, yellow), yellow_in);
}

}  // namespace
}  // namespace flick
