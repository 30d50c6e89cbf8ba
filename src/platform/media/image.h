// image.h — a decoded picture in memory: 8-bit RGBA rows from the top, as downloads and texture
// files are decoded into, ready to be shown by a texture widget.
#pragma once

#include <cstdint>
#include <vector>

namespace flick {

struct Image {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, top row first
};

}  // namespace flick
