/*
 * Hands out the version text compiled in through the FLICK_VERSION macro.
 */
#include "platform/core/version.h"

#ifndef FLICK_VERSION
#error "FLICK_VERSION is set by CMakeLists.txt from the project's version"
#endif

namespace flick {

std::string_view game_version() { return FLICK_VERSION; }

}  // namespace flick
