// The image decoder the fuzz target checks: the SDL2_image one (libpng and libjpeg-turbo).
#include <memory>

#include "backends/sdl/sdl_image_decoder.h"

namespace flick::fuzz {
std::unique_ptr<ImageDecoder> make_fuzzed_image_decoder() { return std::make_unique<SdlImageDecoder>(); }
}  // namespace flick::fuzz
