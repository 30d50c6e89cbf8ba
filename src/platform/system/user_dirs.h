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
// make_private_dirs makes them: for a file at the game's own place (the log). A regular file of
// the user's that exists with wider permissions is narrowed; a symbolic link, or anything but a
// regular file of the user's, is refused and left as it is. False with the reason.
bool make_private_file(const std::string& file, std::string* error);

// A file kept for the user alone whose content the caller checks before it is narrowed: held open
// from before the check to the narrowing, so that only a file the game made, or opened and found
// to be its own, has its mode changed (on the descriptor, never by path).
//
//   PrivateFile own;
//   if (!own.open(path, /*no_follow=*/path == default_path, &error)) return fail(error);
//   ... open the store at `path`, check it is the game's ...
//   if (!own.narrow(&error)) return fail(error);
class PrivateFile {
 public:
  PrivateFile() = default;
  ~PrivateFile();
  PrivateFile(const PrivateFile&) = delete;
  PrivateFile& operator=(const PrivateFile&) = delete;

  // Opens `file`, making it (0600, its missing folders 0700) when it is missing. With `no_follow`
  // (the path is the game's default, not one the user named) a symbolic link there is refused.
  // False with the reason.
  bool open(const std::string& file, bool no_follow, std::string* error);
  bool is_open() const { return fd_ >= 0; }
  // Whether open() made the file.
  bool created() const { return created_; }
  // Narrows the held file to 0600: a regular file of this user that is still the one at its path.
  // False with the reason, the mode left as it is.
  bool narrow(std::string* error);

 private:
  int fd_ = -1;
  bool created_ = false;
  std::string path_;
};

// Narrows `file` to 0600 when it is a regular file of this user (a store's journal beside it); a
// symbolic link there, or a missing file, is left alone.
void narrow_if_own_file(const std::string& file);

}  // namespace flick
