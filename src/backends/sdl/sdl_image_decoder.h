// sdl_image_decoder.h — the platform's image decoder on SDL2_image (libpng and libjpeg-turbo on
// Debian): the signature picks the typed loader (the library's own format guessing would also
// reach parsers the game never needs), the dimensions are read from the file's header and capped
// before decoding, and a JPEG without its end marker counts as truncated. Also writes PNG files
// (screenshots).
#pragma once

#include <string>

#include "platform/media/image_decode.h"

namespace flick {

class SdlImageDecoder : public ImageDecoder {
 public:
  SdlImageDecoder();
  ~SdlImageDecoder() override;
  SdlImageDecoder(const SdlImageDecoder&) = delete;
  SdlImageDecoder& operator=(const SdlImageDecoder&) = delete;

  bool decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits, Image& out, std::string* error) override;
};

// The width and height a PNG or JPEG header announces; false when the header cannot be read.
bool read_image_header_size(std::span<const std::uint8_t> bytes, int& width, int& height);

// Writes RGBA pixels as a PNG file; false with an error text.
bool write_png(const Image& image, const std::string& path, std::string* error);

}  // namespace flick
