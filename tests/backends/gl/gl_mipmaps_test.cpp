/*
 * Checks the halving of an image on small grey inputs whose averages can be worked out by hand,
 * then the chain of ever smaller levels: how many there are, how large, and what they hold.
 */
#include "backends/gl/gl_mipmaps.h"

#include <gtest/gtest.h>

namespace flick {
namespace {

Image grey(int w, int h, std::initializer_list<std::uint8_t> values) {
  Image img;
  img.width = w;
  img.height = h;
  for (std::uint8_t v : values) img.rgba.insert(img.rgba.end(), {v, v, v, 255});
  return img;
}

TEST(Mipmaps, EachTexelAveragesTheBlockItCoversAndOddEdgesRepeat) {
  // 3 × 2 halves to 1 × 1: the one texel covers the first two columns.
  Image half = half_size(grey(3, 2, {0, 100, 50, 200, 60, 250}));
  ASSERT_EQ(half.width, 1);
  ASSERT_EQ(half.height, 1);
  EXPECT_EQ(half.rgba[0], 90);  // (0 + 100 + 200 + 60) / 4
  EXPECT_EQ(half.rgba[3], 255);

  Image tall = half_size(grey(1, 2, {10, 21}));  // a one-texel-wide image stays one wide
  ASSERT_EQ(tall.width, 1);
  ASSERT_EQ(tall.height, 1);
  EXPECT_EQ(tall.rgba[0], 16);  // (10 + 10 + 21 + 21 + 2) / 4, rounded
}

TEST(Mipmaps, TheChainRunsDownToOneTexel) {
  Image img;
  img.width = 8;
  img.height = 2;
  img.rgba.assign(8 * 2 * 4, 7);
  std::vector<Image> chain = mip_chain(img);
  // The sides halve separately and stop at one: 8 × 2 gives 4 × 1, then just the width shrinks.
  // The source is not a level, so a 1 × 1 input gives none.
  ASSERT_EQ(chain.size(), 3u);  // 4×1, 2×1, 1×1
  EXPECT_EQ(chain[0].width, 4);
  EXPECT_EQ(chain[0].height, 1);
  EXPECT_EQ(chain[2].width, 1);
  EXPECT_EQ(chain[2].rgba, (std::vector<std::uint8_t>{7, 7, 7, 7}));
  EXPECT_TRUE(mip_chain(grey(1, 1, {5})).empty());
}

}  // namespace
}  // namespace flick
