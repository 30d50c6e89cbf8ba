// version.h — the game's version, the one number the build sets (project(... VERSION ...) in
// CMakeLists.txt): `flickgame --version` prints it, the opening scene's Global_GameData publishes
// it as "VERSION" for the lobby's label, and the Debian packages carry it.
#pragma once

#include <string_view>

namespace flick {

// "MAJOR.MINOR.PATCH".
std::string_view game_version();

}  // namespace flick
