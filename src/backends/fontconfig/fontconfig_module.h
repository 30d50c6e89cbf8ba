// fontconfig_module.h — what the game and its font lookup module (libflick_fontconfig.so,
// fontconfig_module.cpp) agree on: the module's name, its entry point and the version of the
// interface between them.
#pragma once

namespace flick {

inline constexpr const char* kFontconfigModule = "fontconfig";
// extern "C" FontLookup* flick_make_font_lookup(int abi): nullptr for another abi.
inline constexpr const char* kFontconfigModuleEntry = "flick_make_font_lookup";
inline constexpr int kFontconfigModuleAbi = 1;

}  // namespace flick
