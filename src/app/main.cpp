// flickgame — the game's entry point.
#include <cstdio>

#include "app/inspector.h"
#include "app/player.h"

#ifndef FLICK_DEFAULT_ASSETS_DIR
#define FLICK_DEFAULT_ASSETS_DIR "assets"
#endif

int main(int argc, char** argv) {
  flick::Options options;
  std::string message;
  if (auto code = flick::parse_command_line(argc, argv, options, message)) {
    std::fputs(message.c_str(), *code == 0 ? stdout : stdout);
    std::fputc('\n', stdout);
    return *code;
  }
  if (options.assets.empty()) options.assets = FLICK_DEFAULT_ASSETS_DIR;
  flick::StdoutLogSink out;
  int code = options.command.empty() ? flick::run_game(options, out) : flick::run_inspector(options, out);
  std::fflush(stdout);
  return code;
}
