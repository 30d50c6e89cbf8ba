// flickgame — the game's entry point.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/inspector.h"
#include "app/player.h"

#ifndef FLICK_INSTALLED_ASSETS_DIR
#define FLICK_INSTALLED_ASSETS_DIR "../share/games/flickgame/assets"
#endif

namespace {

namespace fs = std::filesystem;

// The assets when no --assets is given. A build that is never installed may name its folder
// (FLICK_DEFAULT_ASSETS_DIR: the WebAssembly build under Node). Otherwise they are found from the
// running executable's own folder, so that the prefix chosen at install time needs no rebuild and
// no path of the machine that built the game is ever consulted: FLICK_INSTALLED_ASSETS_DIR beside
// it (an install under any prefix: ../share/games/flickgame/assets from bin/ or games/), else
// assets/ beside it (the build folder, where the build links the source tree's assets). When
// neither is there, the installed place, which the caller reports as missing.
std::string default_assets() {
#ifdef FLICK_DEFAULT_ASSETS_DIR
  return FLICK_DEFAULT_ASSETS_DIR;
#else
  std::vector<char> buf(4096);
  ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return "assets";
  fs::path folder = fs::path(std::string(buf.data(), static_cast<std::size_t>(n))).parent_path();
  fs::path installed = (folder / FLICK_INSTALLED_ASSETS_DIR).lexically_normal();
  std::error_code ec;
  if (!fs::is_directory(installed, ec) && fs::is_directory(folder / "assets", ec)) return (folder / "assets").string();
  return installed.string();
#endif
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
  std::error_code ec;
  if (!fs::is_directory(options.assets, ec)) {
    std::printf("error: assets folder %s not found; pass --assets DIR\n", options.assets.c_str());
    return 2;
  }
  flick::StdoutLogSink out;
  int code = options.command.empty() ? flick::run_game(options, out) : flick::run_inspector(options, out);
  std::fflush(stdout);
  return code;
}
