// flickgame — the game's entry point.
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/inspector.h"
#include "app/player.h"

#ifndef FLICK_DEFAULT_ASSETS_DIR
#define FLICK_DEFAULT_ASSETS_DIR "assets"
#endif
#ifndef FLICK_INSTALLED_ASSETS_DIR
#define FLICK_INSTALLED_ASSETS_DIR "../share/flickgame/assets"
#endif

namespace {

// The assets when no --assets is given: those installed beside the running executable
// (FLICK_INSTALLED_ASSETS_DIR, relative to its folder) when they are there, else the source tree's
// folder the build was made from, so that an installed game and the build tree both start as they are.
std::string default_assets() {
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n > 0) {
    std::string exe(buf.data(), static_cast<std::size_t>(n));
    auto slash = exe.rfind('/');
    if (slash != std::string::npos) {
      std::string installed = exe.substr(0, slash + 1) + FLICK_INSTALLED_ASSETS_DIR;
      if (::access((installed + "/settings.json").c_str(), R_OK) == 0) return installed;
    }
  }
  return FLICK_DEFAULT_ASSETS_DIR;
}

}  // namespace

int main(int argc, char** argv) {
  flick::Options options;
  std::string message;
  if (auto code = flick::parse_command_line(argc, argv, options, message)) {
    // Help and usage errors go to standard output, like every other line of the game.
    std::fputs(message.c_str(), stdout);
    std::fputc('\n', stdout);
    return *code;
  }
  if (options.assets.empty()) options.assets = default_assets();
  flick::StdoutLogSink out;
  int code = options.command.empty() ? flick::run_game(options, out) : flick::run_inspector(options, out);
  std::fflush(stdout);
  return code;
}
