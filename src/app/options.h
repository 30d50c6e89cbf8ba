// options.h — what the command line of `flickgame` asks for.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/runtime/device.h"

namespace flick {

struct Options {
  bool headless = false;
  bool validate = false;
  std::string assets;                  // the assets folder
  std::string scene;                   // first scene; empty: the opening scene
  std::optional<double> seconds;       // run every frame that starts before this virtual time
  std::optional<std::int64_t> frames;  // run exactly this many frames
  std::string input;                   // scripted input file
  int screen_width = 720, screen_height = 1280;
  std::optional<std::uint64_t> seed;
  std::string prefs;                           // store file; ":memory:" for a throwaway store
  std::vector<std::string> pref_writes;        // KEY=int:N or KEY=str:TEXT
  std::vector<std::string> setting_overrides;  // NAME=VALUE
  DeviceOverrides device;
  std::string snapshot;
  std::string trace;
  bool autoplay = false;     // a bot plays the match (app/autoplay.h)
  int matches = 1;           // with autoplay: matches played before the run ends
  bool timing = false;       // print the frame loop's speed on standard error at the end
  std::string memory_stats;  // with autoplay: one line of the world's size and the memory per game over
  double net_latency = 0.1;  // virtual clock: seconds from a request's frame to the frame it completes in
  bool offline = false;      // every download fails at once with "offline"
  // Windowed runs (app/presenter.h).
  std::string screenshot;  // write the last frame as PNG; frames run on the virtual clock
  bool fullscreen = false;
  int window_width = 0, window_height = 0;  // 0: sized to fit the display
  bool uncapped = false;                    // no frame pacing (benchmarks)
  int msaa = -1;                            // multisampling of the picture: 0, 2, 4 or 8; -1: chosen (see --msaa)
  bool fxaa = true;                         // without multisampling, smooth edges by a post pass
  double render_scale = 0;                  // the 3D picture's scale, 0.5 to 1; 0: chosen (see --render-scale)
  std::string frame_stats;                  // write per-frame timing figures as JSON at the end
  // An inspector to run instead of the game ("prefs list", "save show"); empty: play.
  std::string command;
};

// Parses the command line. Returns an exit code when the run should end at once (help: 0, a
// usage error: 2, with the message written to `message`), or nothing to go on.
std::optional<int> parse_command_line(int argc, const char* const* argv, Options& options, std::string& message);

}  // namespace flick
