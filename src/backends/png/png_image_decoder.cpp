/*
 * Opens the decoder module on the first decode and passes that call and later ones on to it.
 */
#include "backends/png/png_image_decoder.h"

#include "backends/png/png_module.h"
#include "platform/system/module.h"

namespace flick {

PngImageDecoder::PngImageDecoder() = default;
PngImageDecoder::~PngImageDecoder() = default;

bool PngImageDecoder::decode(std::span<const std::uint8_t> bytes, const ImageLimits& limits, Image& out,
                             std::string* error) {
  if (!decoder_ && missing_.empty()) {
    std::string why;
    decoder_ = Module::make<ImageDecoder>(kPngModule, kPngModuleEntry, kPngModuleAbi, &why);
    // The prefix keeps missing_ non-empty even when why is empty, so a failed load is not tried
    // again.
    if (!decoder_) missing_ = "no image decoder: " + why;
  }
  if (!decoder_) {
    if (error) *error = missing_;
    return false;
  }
  return decoder_->decode(bytes, limits, out, error);
}

}  // namespace flick
