/*
 * Checks that PngImageDecoder yields the same pixels as SdlImageDecoder, and that it turns bad
 * input away with a telling message and an untouched output image. The first test feeds identical
 * bytes to both decoders and compares the results. The second derives oversized, cut and altered
 * inputs from small generated pictures, adds other formats, and runs them all through one table.
 */
#include "backends/png/png_image_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "backends/sdl/sdl_image_decoder.h"
#include "support/process.h"
#include "support/test_images.h"

namespace flick {
namespace {

using testing::as_jpeg;
using testing::file_bytes;
using testing::gradient;
using testing::TempDir;

TEST(PngImageDecoder, DecodesPngAndJpegAsTheWindowsDecoderDoes) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(write_png(gradient(12, 7), dir.file("a.png"), &error)) << error;
  // The generated PNG has to stay first, because the exact comparison at the end of the test
  // decodes files[0].
  std::vector<std::vector<std::uint8_t>> files = {file_bytes(dir.file("a.png")),
                                                  as_jpeg(gradient(12, 7), dir.file("a.jpg"))};
  for (const auto& entry : std::filesystem::directory_iterator(FLICK_ASSETS_DIR "/textures"))
    if (entry.path().extension() == ".png") files.push_back(file_bytes(entry.path()));
  PngImageDecoder png;
  SdlImageDecoder sdl;
  for (const auto& bytes : files) {
    Image ours, theirs;
    ASSERT_TRUE(png.decode(bytes, {}, ours, &error)) << error;
    ASSERT_TRUE(sdl.decode(bytes, {}, theirs, &error)) << error;
    EXPECT_EQ(ours.width, theirs.width);
    EXPECT_EQ(ours.height, theirs.height);
    // Equality is exact even for JPEG, so both decoders have to round the lossy data alike.
    EXPECT_EQ(ours.rgba, theirs.rgba) << "pixels differ from the window's decoder";
  }
  // PNG is lossless, so the source pixels must come back; this catches an error that both decoders
  // share.
  Image out;
  ASSERT_TRUE(png.decode(files[0], {}, out, &error));
  EXPECT_EQ(out.rgba, gradient(12, 7).rgba);
}

TEST(PngImageDecoder, RefusesWhatItMustNotDecode) {
  TempDir dir;
  std::string error;
  ASSERT_TRUE(write_png(gradient(40, 30), dir.file("a.png"), &error));
  auto png = file_bytes(dir.file("a.png"));
  auto jpeg = as_jpeg(gradient(16, 16), dir.file("a.jpg"));
  auto big_jpeg = as_jpeg(gradient(25, 12), dir.file("b.jpg"));
  // Headers that claim a huge picture: refused from the header, before any pixel is decoded.
  auto huge = png;
  // The width is big-endian at byte 16, after the signature and the chunk's length and type:
  // 0x000186a0 is 100000.
  huge[16] = 0x00, huge[17] = 0x01, huge[18] = 0x86, huge[19] = 0xa0;  // width 100000 (the chunk's CRC is wrong too)
  auto huge_jpeg = jpeg;
  // The scan starts past the two-byte start marker, and its bound keeps i + 6 inside the data.
  for (std::size_t i = 2; i + 8 < huge_jpeg.size(); ++i)
    if (huge_jpeg[i] == 0xff && huge_jpeg[i + 1] == 0xc0) {  // the frame header: height, width
      // Marker, length and precision take five bytes, so the height begins at i + 5: 0x9c40 is
      // 40000, while the width stays 16.
      huge_jpeg[i + 5] = 0x9c, huge_jpeg[i + 6] = 0x40;      // 40000 rows
      break;
    }
  std::string xpm = "/* XPM */\nstatic char * x[] = {\"1 1 1 1\", \"a c #FF0000\", \"a\"};\n";
  std::string gif = "GIF89a" + std::string(8, '\0');

  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    ImageLimits limits;
    const char* error;
  } cases[] = {
      {"XPM text", {xpm.begin(), xpm.end()}, {}, "not a PNG or JPEG"},
      {"GIF", {gif.begin(), gif.end()}, {}, "not a PNG or JPEG"},
      {"empty", {}, {}, "not a PNG or JPEG"},
      {"over the byte cap", png, {100, 4096, 4096}, "over the limit of 100"},
      {"wider than allowed", png, {1u << 20, 32, 4096}, "40x30 is over the limit of 32x4096"},
      {"JPEG taller than allowed", jpeg, {1u << 20, 4096, 8}, "16x16 is over the limit of 4096x8"},
      {"a huge claimed JPEG height", huge_jpeg, {}, "16x40000 is over the limit"},
      {"a damaged PNG header", huge, {}, "damaged image header"},
      {"PNG cut in its pixel data", {png.begin(), png.begin() + 60}, {}, "cannot decode"},
      {"PNG cut in its header", {png.begin(), png.begin() + 20}, {}, "damaged image header"},
      {"JPEG cut in its header", {jpeg.begin(), jpeg.begin() + 40}, {}, "damaged image header"},
      {"JPEG cut in its pixel data", {big_jpeg.begin(), big_jpeg.end() - 30}, {}, "truncated JPEG"},
  };
  PngImageDecoder decoder;
  for (const Case& c : cases) {
    Image out;
    // No input here is 3 wide, so a width written before a failure would show.
    out.width = 3;
    std::string e;
    EXPECT_FALSE(decoder.decode(c.bytes, c.limits, out, &e)) << c.what;
    EXPECT_NE(e.find(c.error), std::string::npos) << c.what << ": " << e;
    EXPECT_EQ(out.width, 3) << c.what << ": nothing is written on failure";
  }
}

}  // namespace
}  // namespace flick
