/*
 * Checks SdlImageDecoder on its own: PNG and JPEG bytes become RGBA rows, and unsuitable input is
 * refused with a fitting message. Test pictures are generated, written to a temporary folder and
 * handled as bytes from there on. The refusal table cuts or edits those bytes, and each entry
 * names the text its error has to contain.
 */
#include "backends/sdl/sdl_image_decoder.h"

#include <gtest/gtest.h>

#include "support/process.h"
#include "support/test_images.h"

namespace flick {
namespace {

using testing::as_jpeg;
using testing::file_bytes;
using testing::gradient;
using testing::TempDir;

TEST(SdlImageDecoder, DecodesPngAndJpegToRgbaRowsFromTheTop) {
  TempDir dir;
  Image src = gradient(12, 7);
  std::string error;
  ASSERT_TRUE(write_png(src, dir.file("a.png"), &error)) << error;
  SdlImageDecoder decoder;
  Image out;
  ASSERT_TRUE(decoder.decode(file_bytes(dir.file("a.png")), {}, out, &error)) << error;
  EXPECT_EQ(out.width, 12);
  EXPECT_EQ(out.height, 7);
  // PNG loses nothing, so each byte has to match the source, which also fixes the row and channel
  // order.
  EXPECT_EQ(out.rgba, src.rgba);

  auto jpeg = as_jpeg(src, dir.file("a.jpg"));
  // The same Image is decoded into again, so its earlier contents must not get in the way.
  ASSERT_TRUE(decoder.decode(jpeg, {}, out, &error)) << error;
  EXPECT_EQ(out.width, 12);
  EXPECT_EQ(out.height, 7);
  // Row 6, column 11 is the last of the 84 pixels: (72 + 11) * 4 + 1 = 333 is its green byte.
  EXPECT_NEAR(out.rgba[(6 * 12 + 11) * 4 + 1], 120, 12);  // bottom row's green, within JPEG's loss
}

TEST(SdlImageDecoder, RefusesWhatItMustNotDecode) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(write_png(gradient(40, 30), dir.file("a.png"), &error));
  auto png = file_bytes(dir.file("a.png"));
  auto jpeg = as_jpeg(gradient(16, 16), dir.file("a.jpg"));
  // A header that claims a huge picture: refused from the header, before any pixel is decoded.
  auto huge = png;
  // Only the width is edited, so the height remains 30 and the expected message reads 100000x30.
  huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xa0;  // width 100000
  std::string xpm = "/* XPM */\nstatic char * x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n";
  std::string gif = "GIF89a" + std::string(8, '\0');

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    // The values are a cap on the bytes, then the widest and the tallest picture allowed; empty
    // braces keep the defaults.
    ImageLimits limits;
    const char* error;
  } cases[] = {
      {"XPM text", {xpm.begin(), xpm.end()}, {}, "not a PNG or JPEG"},
      {"GIF", {gif.begin(), gif.end()}, {}, "not a PNG or JPEG"},
      {"empty", {}, {}, "not a PNG or JPEG"},
      {"over the byte cap", png, {100, 4096, 4096}, "over the limit of 100"},
      {"wider than allowed", png, {1u << 20, 32, 4096}, "40x30 is over the limit of 32x4096"},
      {"a huge claimed width", huge, {}, "100000x30 is over the limit"},
      {"PNG cut in its pixel data", {png.begin(), png.begin() + 60}, {}, "cannot decode"},
      {"PNG cut in its header", {png.begin(), png.begin() + 20}, {}, "damaged image header"},
      {"JPEG without its end", {jpeg.begin(), jpeg.begin() + static_cast<long>(jpeg.size() / 2)}, {}, "truncated JPEG"},
  };
  SdlImageDecoder decoder;
  for (const Case& c : cases) {
    Image out;
    // None of the inputs is 3 wide, so this value survives only if a refused decode leaves the
    // width alone.
    out.width = 3;
    // A new string for each case keeps an earlier message from satisfying the search.
    std::string e;
    EXPECT_FALSE(decoder.decode(c.bytes, c.limits, out, &e)) << c.what;
    EXPECT_NE(e.find(c.error), std::string::npos) << c.what << ": " << e;
    EXPECT_EQ(out.width, 3) << c.what << ": nothing is written on failure";
  }
}

}  // namespace
}  // namespace flick
