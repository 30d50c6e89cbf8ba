// user_dirs.h — where the game keeps its files in the user's home, by the XDG base-directory
// rules: data (the preference store, the device id) and state (the log file).
#pragma once

#include <string>

namespace flick {

// The user's home folder ($HOME, else the password database); "" when there is none.
std::string home_directory();
// $XDG_DATA_HOME/flickgame, else ~/.local/share/flickgame; "" without a home folder.
// A relative XDG variable is ignored, as the rules say.
std::string user_data_dir();
// $XDG_STATE_HOME/flickgame, else ~/.local/state/flickgame; "" without a home folder.
std::string user_state_dir();

}  // namespace flick
