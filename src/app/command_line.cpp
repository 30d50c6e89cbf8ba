// The only translation unit that includes CLI11 (its headers are slow to compile).
#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "app/input_script.h"
#include "app/options.h"
#include "platform/core/log.h"
#include "platform/core/number_text.h"
#include "platform/core/version.h"

namespace flick {

namespace {

// "WxH" (or "WXH") with both sides above 0.
bool parse_size(const std::string& text, int& width, int& height) {
  // The fourth conversion is there to catch trailing text: "720x1280" fills three values and
  // passes, "720x1280p" fills four and "720x" only two, and both are refused.
  int w = 0, h = 0;
  char x = 0, extra = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w <= 0 || h <= 0)
    return false;
  // The outputs are written only once the whole text is accepted, so a refused size leaves the
  // caller's values as they were.
  width = w;
  height = h;
  return true;
}

// The numbers of the command line are read here rather than by the option library, so that a
// value out of range is refused (never wrapped: "--seed -1") and the message says in words what
// is allowed. Digits only for whole numbers; decimal notation for seconds.
template <class T>
bool whole_number(const std::string& text, T lowest, T& out) {
  // The digit test turns away signs, blanks and points before from_chars sees them; from_chars
  // alone would accept a minus sign for a signed T.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  // A number too large for T sets ec: "2147483648" is refused for an int. A value below `lowest`
  // is refused after it was stored in `out`, so callers pass a local variable and copy it to the
  // options only on success.
  return ec == std::errc() && end == text.data() + text.size() && out >= lowest;
}

// The common tail of the refusals below; it quotes the value as the user typed it.
std::string got(const std::string& text) { return ", got " + quoted_text(text); }

// Returns nothing when the run should go on, 0 when the help was asked for and 2 for a usage
// error, with the text to print in `message`. Options are bound straight to the fields of `o`
// where the library's own conversion is enough; the others go through local strings that are
// checked after the parse. On an error `o` may already be partly filled.
std::optional<int> parse_options(int argc, const char* const* argv, Options& o, std::string& message) {
  CLI::App app{"flickgame — TOP BINS, a flick-football game. Without --headless it opens a window."};
  app.set_help_flag("--help", "Print this help and exit");
  bool version = false;  // answered above; declared so that --help lists it
  app.add_flag("--version", version, "Print the version and exit");
  app.add_flag("--headless", o.headless, "No window, GPU or audio device; a virtual clock");
  app.add_flag("--validate", o.validate, "Check every scene and template file and exit (non-zero on any fault)");
  app.add_option("--assets", o.assets, "The assets folder");
  app.add_option("--scene", o.scene, "First scene (default: the opening scene)");
  // These four are taken as text so that whole_number() and parse_decimal() judge them below. The
  // strings must live until app.parse() has run, because the library writes into them.
  std::string seconds, frames, seed, matches;
  app.add_option("--seconds", seconds, "Run every frame that starts before S seconds of virtual time");
  app.add_option("--frames", frames, "Run exactly N frames");
  app.add_option("--input", o.input, "Scripted input file: one 'T VERB ARGS' event per line");
  std::string screen;
  app.add_option("--screen", screen, "The game's logical screen, WxH (default 720x1280)");
  app.add_option("--seed", seed, "Seed of every random draw (0 to 18446744073709551615)");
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
  app.add_flag("--autoplay", o.autoplay,
               "A bot plays the match scene (the first scene unless --scene says otherwise) like a player");
  app.add_option("--matches", matches, "With --autoplay: end the run after N game overs (default 1)");
  app.add_option("--memory-stats", o.memory_stats,
                 "With --autoplay: write a line of live objects, components, routines and the process's memory "
                 "at each game over");
  app.add_option("--net-latency", o.net_latency,
                 "Virtual clock: a download made in a frame completes in the first frame that starts S seconds "
                 "later (default 0.1)")
      ->check(CLI::NonNegativeNumber);
  app.add_flag("--offline", o.offline, "Every download fails at once with the error \"offline\"");
  app.add_flag("--timing", o.timing, "Print the frame loop's speed (simulated time / wall time) on standard error");
  app.add_option("--screenshot", o.screenshot,
                 "Render in a window (SDL_VIDEODRIVER=offscreen needs no display) on the virtual clock and "
                 "write the last frame as PNG at the logical resolution; needs --seconds or --frames");
  app.add_flag("--fullscreen", o.fullscreen, "Start the window fullscreen (F11 or Alt+Enter toggles)");
  std::string window_size;
  app.add_option("--window", window_size, "The window's size, WxH (default: as large as fits the display)");
  app.add_flag("--uncapped", o.uncapped, "Windowed: draw frames as fast as possible (benchmarks)");
  app.add_option("--msaa", o.msaa,
                 "Windowed: multisampling of the picture, 0 (off), 2, 4 or 8 (default: 4, but 0 when playing on a "
                 "software rasteriser)")
      ->check(CLI::IsMember({0, 2, 4, 8}));
  // The initial value is what holds when the option is absent; it becomes a flag after the parse.
  std::string fxaa = "on";
  app.add_option("--fxaa", fxaa,
                 "Windowed: smooth the picture's edges by a post pass when it is not multisampled, on or off "
                 "(default: on)")
      ->check(CLI::IsMember({"on", "off"}));
  app.add_option("--render-scale", o.render_scale,
                 "Windowed, not multisampled: draw the 3D picture at this part of the window's pixels, 0.5 to 1, "
                 "stretched under the UI, which softens its edges in place of --fxaa (default: 0.75 when playing on a "
                 "software rasteriser, else 1)")
      ->check(CLI::Range(0.5, 1.0));
  app.add_option("--frame-stats", o.frame_stats, "Windowed: write frame-time figures as JSON at the end");
  // Inspectors that answer a player's support request from their store file, then exit. Options
  // of the game (--prefs, --set, --assets) may follow the command.
  app.fallthrough();
  // One subcommand is required, so a bare "prefs" is a usage error and does not start the game.
  CLI::App* prefs_command = app.add_subcommand("prefs", "Inspect the preference store")->require_subcommand(1);
  CLI::App* prefs_list =
      prefs_command->add_subcommand("list", "Print every entry; the save record deciphered to its JSON text");
  CLI::App* save_command = app.add_subcommand("save", "Inspect the save record")->require_subcommand(1);
  CLI::App* save_show = save_command->add_subcommand("show", "Print the save record as JSON");
  try {
    // Nothing bound above holds the user's values before this call, so every check on them has to
    // come after it.
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    // The help request is itself a kind of ParseError in CLI11, so its handler must stand first;
    // the other way round --help would end as a usage error with code 2.
    message = app.help();
    return 0;
  } catch (const CLI::ParseError& e) {
    message = std::string("error: ") + e.what();
    return 2;
  }
  // Sets the message and returns the exit code together, so that a check can refuse in a single
  // return statement.
  auto usage = [&](const std::string& text) {
    message = "error: " + text;
    return 2;
  };
  // count() tells an option that was given from one left out, so a field is assigned only when the
  // user asked for it.
  if (app.count("--seconds")) {
    auto s = parse_decimal(seconds);  // finite decimals only: "nan" would never end a run
    if (!s || *s < 0) return usage("--seconds: expected a number of seconds, 0 or more" + got(seconds));
    o.seconds = *s;
  }
  if (app.count("--frames")) {
    std::int64_t n = 0;
    // Zero frames is allowed; the lowest value accepted is the second argument, which is 1 for
    // --matches below.
    if (!whole_number<std::int64_t>(frames, 0, n))
      return usage("--frames: expected a whole number of frames, 0 to 9223372036854775807" + got(frames));
    o.frames = n;
  }
  if (app.count("--seed")) {
    std::uint64_t n = 0;
    if (!whole_number<std::uint64_t>(seed, 0, n))
      return usage("--seed: expected a whole number from 0 to 18446744073709551615" + got(seed));
    o.seed = n;
  }
  if (app.count("--matches")) {
    int n = 0;
    if (!whole_number<int>(matches, 1, n))
      return usage("--matches: expected a whole number of matches, 1 to 2147483647" + got(matches));
    o.matches = n;
  }
  if (app.count("--prefs") && o.prefs.empty())
    return usage("--prefs: expected the store's file, or :memory:, got an empty path");
  // The library's check only sets the lower bound. The finite test is needed beside the upper one
  // because NaN compares false with 3600 and would pass it.
  if (!std::isfinite(o.net_latency) || o.net_latency > 3600) {
    message = "error: --net-latency: expected a number of seconds from 0 to 3600, got " + std::to_string(o.net_latency);
    return 2;
  }
  if (!o.memory_stats.empty() && !o.autoplay)
    return usage("--memory-stats: needs --autoplay, whose game overs it counts");
  // At most one of these was parsed in the usual case of a single command; with neither, o.command
  // is left untouched and the game runs.
  if (prefs_list->parsed()) o.command = "prefs list";
  if (save_show->parsed()) o.command = "save show";
  if (!o.screenshot.empty() && o.headless) {
    message = "error: --screenshot draws the game and cannot be combined with --headless";
    return 2;
  }
  // Reads the fields that the --seconds and --frames blocks fill, so it has to stay below them.
  if (!o.screenshot.empty() && !o.seconds && !o.frames) {
    message = "error: --screenshot needs --seconds S or --frames N to say which frame to keep";
    return 2;
  }
  o.fxaa = fxaa == "on";
  // An empty text counts as no size given and keeps the fields' defaults. Otherwise parse_size()
  // writes both sides or neither, so a width is never stored without its height.
  if (!window_size.empty() && !parse_size(window_size, o.window_width, o.window_height)) {
    message = "error: --window: expected WxH, e.g. 540x960" + got(window_size);
    return 2;
  }
  if (!screen.empty() && !parse_size(screen, o.screen_width, o.screen_height)) {
    message = "error: --screen: expected WxH, e.g. 720x1280" + got(screen);
    return 2;
  }
  // No exit code means that the command line was accepted and the caller carries on with `o`.
  return std::nullopt;
}

}  // namespace

// Callers get the same three outcomes as from parse_options(): nothing to go on, 0 to print
// `message` and stop, 2 for a refusal. The version and help texts are passed on in full; only a
// refusal is shortened and put through one_line().
std::optional<int> parse_command_line(int argc, const char* const* argv, Options& options, std::string& message) {
  // --version answers before anything else is read or checked, whatever else the line holds.
  for (int i = 1; i < argc; ++i) {
    // Only the exact word counts, and the scan starts at 1 to step over the program's name.
    if (std::string_view(argv[i]) == "--version") {
      message = "flickgame " + std::string(game_version());
      return 0;
    }
  }
  std::optional<int> code = parse_options(argc, argv, options, message);
  // A usage error is one short line, whatever it quotes from the command line (the help is many).
  // The values quoted are cut as quoted_text() cuts them; a message of the option library's, which
  // quotes whole arguments, is cut as a whole, to the length of an input script's refusal.
  if (code && *code != 0) {
    if (message.size() > kMostScriptErrorBytes) {
      // The cut moves back while it points at a UTF-8 continuation byte (binary 10xxxxxx), so no
      // character is split. If the limit falls on the second byte of "é" (C3 A9), the cut steps
      // back to C3 and the whole letter is dropped.
      std::size_t cut = kMostScriptErrorBytes;
      while (cut > 0 && (static_cast<unsigned char>(message[cut]) & 0xC0) == 0x80) --cut;
      // The dots come on top of the limit, so a shortened message can be up to three bytes longer
      // than it.
      message = message.substr(0, cut) + "...";
    }
    message = one_line(message);
  }
  return code;
}

}  // namespace flick
