// test_images.h — pictures for the image decoders' tests: a gradient with a value per pixel that
// shows a flipped or shifted row, a file's bytes, and a picture saved as JPEG by SDL_image (the
// window's decoder, which the headless one must match).
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/media/image.h"
#include "support/process.h"

namespace flick::testing {

inline Image gradient(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.rgba.insert(img.rgba.end(), {static_cast<std::uint8_t>(x * 10), static_cast<std::uint8_t>(y * 20), 77, 255});
  return img;
}

inline std::vector<std::uint8_t> file_bytes(const std::string& path) {
  std::string s = read_text_file(path);
  return {s.begin(), s.end()};
}

inline std::vector<std::uint8_t> as_jpeg(const Image& img, const std::string& path) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(img.rgba.data()), img.width, img.height,
                                                      32, img.width * 4, SDL_PIXELFORMAT_RGBA32);
  EXPECT_EQ(IMG_SaveJPG(s, path.c_str(), 90), 0);
  SDL_FreeSurface(s);
  return file_bytes(path);
}

}  // namespace flick::testing
