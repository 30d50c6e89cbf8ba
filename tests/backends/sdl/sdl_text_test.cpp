/*
 * Draws text through SdlTextRasterizer and judges the bitmaps by size, line count and the number
 * of solid pixels of a colour, not by stored pictures. A shared fixture supplies the assets, the
 * font lookup and a log whose lines are captured, so tests can also tell which problems were
 * reported. The cases go from coloured runs and wrapping to unusable fonts, borrowed glyphs and
 * size limits.
 */
#include "backends/sdl/sdl_text.h"

#include <gtest/gtest.h>

#include "backends/fontconfig/fontconfig_font_lookup.h"
#include "platform/runtime/asset_library.h"
#include "support/test_world.h"

namespace flick {
namespace {

struct Counts {
  int yellow = 0, white = 0, other = 0;
};

// Tallies the solid pixels by colour, four bytes at a time. Those with alpha below 200 are
// skipped, which leaves out the faint edges of smoothed letters.
Counts count_colours(const Image& img) {
  Counts c;
  for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
    const std::uint8_t* p = &img.rgba[i];
    if (p[3] < 200) continue;
    if (p[0] > 230 && p[1] > 230 && p[2] < 40)
      ++c.yellow;
    else if (p[0] > 230 && p[1] > 230 && p[2] > 230)
      ++c.white;
    else
      ++c.other;
  }
  return c;
}

class SdlTextTest : public ::testing::Test {
 protected:
  // text_ is built from the other members, so it is declared last: they exist before it and
  // outlive it. The sink joins afterwards and sees only what is logged from then on.
  SdlTextTest() : assets_(FLICK_TEST_DATA_DIR "/window_assets"), text_(assets_, &lookup_, log_) {
    log_.add_sink(&sink_);
  }
  AssetLibrary assets_;
  FontconfigFontLookup lookup_;
  Log log_;
  testing::CaptureSink sink_;
  SdlTextRasterizer text_;
};

TEST_F(SdlTextTest, DrawsColouredRunsInTheLabelsFont) {
  TextRequest r;
  r.font = "Body";
  r.pixel_size = 40;
  r.runs = {{"GOAL ", {1, 1, 0, 1}}, {"7", {1, 1, 1, 1}}};
  TextBitmap out;
  ASSERT_TRUE(text_.render(r, out));
  EXPECT_EQ(out.line_count, 1);
  EXPECT_GT(out.image.width, 80);
  EXPECT_GT(out.image.height, 30);
  Counts c = count_colours(out.image);
  EXPECT_GT(c.yellow, 200);
  EXPECT_GT(c.white, 40);
  EXPECT_GT(c.yellow, c.white * 2);  // four yellow letters, one white digit
  EXPECT_TRUE(sink_.lines.empty());
  EXPECT_NE(text_.face_file_of("Body").find("NotoSans"), std::string::npos);
}

TEST_F(SdlTextTest, BreaksLinesAtNewlinesAndWrapsWordsToTheWidth) {
  TextRequest r;
  r.pixel_size = 30;
  r.runs = {{"ONE\nTWO", {1, 1, 1, 1}}};
  TextBitmap two;
  ASSERT_TRUE(text_.render(r, two));
  EXPECT_EQ(two.line_count, 2);

  r.runs = {{"a few words that cannot fit on one short line", {1, 1, 1, 1}}};
  TextBitmap wide, narrow;
  ASSERT_TRUE(text_.render(r, wide));
  // The wrap width is set only after the wide rendering, which therefore stays on one line as the
  // reference.
  r.wrap_width = 200;
  ASSERT_TRUE(text_.render(r, narrow));
  EXPECT_EQ(wide.line_count, 1);
  EXPECT_GE(narrow.line_count, 3);
  EXPECT_LE(narrow.image.width, 200);
  EXPECT_GT(narrow.image.height, wide.image.height * 2);
}

TEST_F(SdlTextTest, AFontThatCannotBeUsedIsOneErrorLineAndTheDefaultFont) {
  TextRequest r;
  r.pixel_size = 30;
  r.runs = {{"PLAY", {1, 1, 1, 1}}};
  // "Missing" comes twice to show that its error is logged once: three renderings leave two lines.
  for (const char* font : {"Missing", "Missing", "NoSuchAsset"}) {
    r.font = font;
    TextBitmap out;
    ASSERT_TRUE(text_.render(r, out)) << font;
    EXPECT_GT(count_colours(out.image).white, 50) << font;
  }
  ASSERT_EQ(sink_.lines.size(), 2u);
  EXPECT_EQ(sink_.lines[0],
            "error: text: font \"Missing\": no installed font of the family \"Flick Nowhere Sans\"; drawing in the "
            "default font");
  EXPECT_NE(sink_.lines[1].find("no font asset \"NoSuchAsset\""), std::string::npos) << sink_.lines[1];
}

TEST_F(SdlTextTest, CharactersTheFontLacksComeFromACjkFace) {
  TextRequest r;
  r.font = "Body";
  r.pixel_size = 40;
  r.runs = {{"\xEA\xB3\xA8 GOAL", {1, 1, 1, 1}}};  // "골": Noto Sans has no Hangul
  TextBitmap out;
  ASSERT_TRUE(text_.render(r, out));
  // The same request without the syllable gives the baseline, so the extra white pixels can only
  // come from the syllable.
  TextRequest latin = r;
  latin.runs = {{"GOAL", {1, 1, 1, 1}}};
  TextBitmap plain;
  ASSERT_TRUE(text_.render(latin, plain));
  // The Hangul syllable is drawn (not a blank box): it adds a good deal of ink.
  EXPECT_GT(count_colours(out.image).white, count_colours(plain.image).white + 150);
}

TEST_F(SdlTextTest, TheLargestPictureCutsLinesBelowAndTextBeyondTheRightEdge) {
  TextRequest r;
  r.pixel_size = 30;
  std::string words;
  for (int i = 0; i < 200; ++i) words += "cut ";
  r.runs = {{words, {1, 1, 1, 1}}};
  r.wrap_width = 400;
  TextBitmap all;
  ASSERT_TRUE(text_.render(r, all));
  ASSERT_GT(all.line_count, 10);
  EXPECT_FALSE(all.cut);
  EXPECT_LE(all.image.width, 400 + 30);  // kerning may push a wrapped line a little over

  // Lines below the height are left out; what fits is drawn exactly as before.
  r.max_height = all.image.height / all.line_count * 3 + 5;
  TextBitmap three;
  ASSERT_TRUE(text_.render(r, three));
  EXPECT_TRUE(three.cut);
  EXPECT_EQ(three.line_count, 3);
  EXPECT_LE(three.image.height, r.max_height);
  EXPECT_EQ(three.image.width, all.image.width);
  // Comparing from the first byte works because the widths are equal, so the rows of both pictures
  // line up.
  EXPECT_TRUE(std::equal(three.image.rgba.begin(), three.image.rgba.end(), all.image.rgba.begin()));

  // One word wider than the picture is cut at its right edge; the first line is always kept,
  // however low the picture.
  r.runs = {{std::string(20000, 'W'), {1, 1, 1, 1}}};
  // The text has no space to wrap at, so the limit on the picture's width is what cuts it.
  r.max_width = 400;
  r.max_height = 1;
  TextBitmap word;
  ASSERT_TRUE(text_.render(r, word));
  EXPECT_TRUE(word.cut);
  EXPECT_EQ(word.line_count, 1);
  EXPECT_EQ(word.image.width, 400);
  // The natural width still measures the whole word, more than 200000 pixels, although the picture
  // holds 400.
  EXPECT_GT(word.natural_width, 20000 * 10);
  // Counts solid pixels in the last 20 columns, to show that the letters run up to the edge and do
  // not stop short of it.
  int at_the_edge = 0;
  for (int y = 0; y < word.image.height; ++y)
    for (int x = 380; x < 400; ++x)
      at_the_edge += word.image.rgba[(static_cast<std::size_t>(y) * 400 + x) * 4 + 3] > 200;
  EXPECT_GT(at_the_edge, 20);
}

}  // namespace
}  // namespace flick
