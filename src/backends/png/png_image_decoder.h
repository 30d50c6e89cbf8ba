// png_image_decoder.h — the platform's image decoder on libpng and libjpeg-turbo, with no window
// library: the bytes' signature picks the decoder, the dimensions are read from the file's
// header and capped before any pixel is decoded, and a file that ends early (or that the library
// has to patch up to read) is an error, never a partly grey picture.
//
// The libraries live in a module (libflick_png.so, png_module.cpp) opened on the first picture
// decoded, so that a run that decodes none maps neither. Without the module every decode fails
// with the error naming where it was looked for.
#pragma once

#include <memory>

#include "platform/media/image_decode.h"

namespace flick {

class PngImageDecoder : public ImageDecoder {
 public:
  PngImageDecoder();
  ~PngImageDecoder() override;
  bool decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits, Image& out, std::string* error) override;

 private:
  std::unique_ptr<ImageDecoder> decoder_;
  std::string missing_;  // why the module could not be had; set once
};

}  // namespace flick
