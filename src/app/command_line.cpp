// The only translation unit that includes CLI11 (its headers are slow to compile).
#include <CLI/CLI.hpp>

#include "app/options.h"

namespace flick {

std::optional<int> parse_command_line(int argc, const char* const* argv, Options& o, std::string& message) {
  CLI::App app{"flickgame — a flick-football game. Without --headless it opens a window."};
  app.set_help_flag("--help", "Print this help and exit");
  app.add_flag("--headless", o.headless, "No window, GPU or audio device; a virtual clock");
  app.add_flag("--validate", o.validate, "Check every scene and template file and exit (non-zero on any fault)");
  app.add_option("--assets", o.assets, "The assets folder");
  app.add_option("--scene", o.scene, "First scene (default: the opening scene)");
  app.add_option("--seconds", o.seconds, "Run every frame that starts before S seconds of virtual time")
      ->check(CLI::NonNegativeNumber);
  app.add_option("--frames", o.frames, "Run exactly N frames")->check(CLI::NonNegativeNumber);
  app.add_option("--input", o.input, "Scripted input file: one 'T VERB ARGS' event per line");
  std::string screen;
  app.add_option("--screen", screen, "The game's logical screen, WxH (default 720x1280)");
  app.add_option("--seed", o.seed, "Seed of every random draw");
  app.add_option("--prefs", o.prefs, "Preference-store file, or :memory: for a throwaway store");
  app.add_option("--pref", o.pref_writes, "KEY=int:N or KEY=str:TEXT, written before the first scene wakes");
  app.add_option("--set", o.setting_overrides, "NAME=VALUE: overrides one entry of the settings file");
  app.add_option("--device-id", o.device.unique_identifier, "Device identifier instead of the machine's");
  app.add_option("--os-text", o.device.operating_system, "Operating-system text instead of the machine's");
  app.add_option("--system-language", o.device.system_language, "System language name (English, Korean, ...)");
  app.add_option("--network-country", o.device.network_country, "Mobile network country code; empty: no network");
  app.add_flag("--no-telephony", o.device.no_telephony, "The network-country query fails");
  app.add_option("--snapshot", o.snapshot, "Write the game's state as JSON after the last frame");
  app.add_option("--trace", o.trace, "Write one 'FRAME TIME EVENT ARGS' line per event");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    message = app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    message = std::string("error: ") + e.what();
    return 2;
  }
  if (!screen.empty()) {
    int w = 0, h = 0;
    char x = 0, extra = 0;
    if (std::sscanf(screen.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w <= 0 ||
        h <= 0) {
      message = "error: --screen: expected WxH, e.g. 720x1280, got \"" + screen + "\"";
      return 2;
    }
    o.screen_width = w;
    o.screen_height = h;
  }
  return std::nullopt;
}

}  // namespace flick
