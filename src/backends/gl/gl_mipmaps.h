// gl_mipmaps.h — the smaller levels of a texture, made on the CPU. glGenerateMipmap does the same
// on the GPU, but on a software rasteriser its first call compiles blit shaders that cost about a
// tenth of a second of start-up; the game's textures are small, so a box filter here is cheaper.
#pragma once

#include <vector>

#include "platform/media/image.h"

namespace flick {

// The next level of `img`: half its width and height (rounded down, at least 1), each texel the
// average of the two-by-two block it covers (edge texels of an odd size repeat the last row or column).
Image half_size(const Image& img);

// Every level below `img` down to 1 × 1, largest first (empty for a 1 × 1 image).
std::vector<Image> mip_chain(const Image& img);

}  // namespace flick
