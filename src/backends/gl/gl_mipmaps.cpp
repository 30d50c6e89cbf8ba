/*
 * Shrinks a picture step by step with a box filter: mip_chain feeds each level to half_size to get
 * the next, so 5 × 3 gives 2 × 1, then 1 × 1.
 */
#include "backends/gl/gl_mipmaps.h"

#include <algorithm>

namespace flick {

Image half_size(const Image& img) {
  Image out;
  out.width = std::max(1, img.width / 2);
  out.height = std::max(1, img.height / 2);
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  // The clamp matters when a side is 1 and 2 * x + 1 would step past it.
  auto texel = [&](int x, int y, int c) {
    x = std::min(x, img.width - 1);
    y = std::min(y, img.height - 1);
    return static_cast<unsigned>(img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4 + c]);
  };
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      for (int c = 0; c < 4; ++c) {
        unsigned sum = texel(2 * x, 2 * y, c) + texel(2 * x + 1, 2 * y, c) + texel(2 * x, 2 * y + 1, c) +
                       texel(2 * x + 1, 2 * y + 1, c);
        // Adding 2 rounds to nearest: a sum of 42 gives 11, not 10.
        out.rgba[(static_cast<std::size_t>(y) * out.width + x) * 4 + c] = static_cast<std::uint8_t>((sum + 2) / 4);
      }
    }
  }
  return out;
}

std::vector<Image> mip_chain(const Image& img) {
  std::vector<Image> levels;
  const Image* last = &img;
  while (last->width > 1 || last->height > 1) {
    levels.push_back(half_size(*last));
    last = &levels.back();
  }
  return levels;
}

}  // namespace flick
