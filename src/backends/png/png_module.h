// png_module.h — what the game and its image decoder module (libflick_png.so, png_module.cpp)
// agree on: the module's name, its entry point and the version of the interface between them.
#pragma once

namespace flick {

inline constexpr const char* kPngModule = "png";
// extern "C" ImageDecoder* flick_make_image_decoder(int abi): nullptr for another abi.
inline constexpr const char* kPngModuleEntry = "flick_make_image_decoder";
inline constexpr int kPngModuleAbi = 1;

}  // namespace flick
