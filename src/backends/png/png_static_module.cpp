// png_static_module.cpp — the image decoder linked into a build that loads no shared libraries
// (WebAssembly): the module's entry point, registered as the module "png" that the decoder the game
// links opens on the first picture, as it opens libflick_png.so on the desktop.
#include "backends/png/png_module.h"
#include "backends/static_modules/static_modules.h"
#include "platform/media/image_decode.h"

extern "C" flick::ImageDecoder* flick_make_image_decoder(int abi);

namespace flick {
namespace {

[[maybe_unused]] const bool kRegistered =
    register_static_module(kPngModule, {{kPngModuleEntry, reinterpret_cast<void*>(&flick_make_image_decoder)}});

}  // namespace
}  // namespace flick
