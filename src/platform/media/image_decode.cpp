/*
 * Recognises an encoded picture by its leading bytes alone, eight for PNG and three for JPEG;
 * shorter or other input is unknown.
 */
#include "platform/media/image_decode.h"

#include <algorithm>

namespace flick {

ImageFormat sniff_image_format(std::span<const std::uint8_t> b) {
  static const std::uint8_t kPng[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (b.size() >= 8 && std::equal(kPng, kPng + 8, b.begin())) return ImageFormat::kPng;
  if (b.size() >= 3 && b[0] == 0xff && b[1] == 0xd8 && b[2] == 0xff) return ImageFormat::kJpeg;
  return ImageFormat::kUnknown;
}

}  // namespace flick
