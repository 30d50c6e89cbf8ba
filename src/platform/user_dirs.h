// user_dirs.h — where the game keeps its files in the user's home, by the XDG base-directory
// rules: data (the preference store, the device id), state (the log file) and configuration (the
// user's settings file); and the system's configuration folder (the publisher's settings file).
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
// $XDG_CONFIG_HOME/flickgame, else ~/.config/flickgame; "" without a home folder.
std::string user_config_dir();
// $FLICK_SYSTEM_CONFIG_DIR when set and not empty (tests and relocated installs), else
// /etc/flickgame.
std::string system_config_dir();

// Makes `dir` and every missing folder above it, each new one open to the user alone (0700);
// folders that exist already are left as they are. False with the reason.
bool make_private_dirs(const std::string& dir, std::string* error);
// Makes sure `file` exists and is open to the user alone (0600), its missing folders made as
// make_private_dirs makes them. A file of the game's that exists with wider permissions is
// narrowed. False with the reason.
bool make_private_file(const std::string& file, std::string* error);

}  // namespace flick
