// png_image_decoder.h — the platform's image decoder on libpng and libjpeg-turbo, with no window
// library: the bytes' signature picks the decoder, the dimensions are read from the file's
// header and capped before any pixel is decoded, and a file that ends early (or that the library
// has to patch up to read) is an error, never a partly grey picture.
#pragma once

#include "platform/media/image_decode.h"

namespace flick {

class PngImageDecoder : public ImageDecoder {
 public:
  bool decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits, Image& out, std::string* error) override;
};

}  // namespace flick
