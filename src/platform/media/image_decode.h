// image_decode.h — turns the bytes of a PNG or JPEG file into an Image. Texture files and
// anything downloaded go through the one decoder the platform provides
// (engine.service<ImageDecoder>()), which checks the bytes' signature, refuses other formats,
// and caps the byte count and the dimensions before any pixel is decoded.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/media/image.h"

namespace flick {

struct ImageLimits {
  std::size_t max_bytes = 8u << 20;  // of the encoded file
  int max_width = 4096;
  int max_height = 4096;
};

enum class ImageFormat { kUnknown, kPng, kJpeg };

// The format the bytes' signature announces. Defined here, so that a decoder module needs no
// symbol of the game.
inline ImageFormat sniff_image_format(std::span<const std::uint8_t> b) {
  static constexpr std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() >= 8 && std::equal(kPng, kPng + 8, b.begin())) return ImageFormat::kPng;
  if (b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) return ImageFormat::kJpeg;
  return ImageFormat::kUnknown;
}

class ImageDecoder {
 public:
  virtual ~ImageDecoder() = default;
  // Decodes a PNG or JPEG; false with an error text (nothing written to `out`) for another
  // format, a truncated or damaged file, or one over the limits.
  virtual bool decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits, Image& out,
                      std::string* error) = 0;
};

}  // namespace flick
