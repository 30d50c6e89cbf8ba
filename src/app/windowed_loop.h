// windowed_loop.h — the game in a window: the SDL2 window and its input, the GL renderer, text,
// images, sound and the debug overlay around the engine, and the loop that drives them.
//
// Played, the loop runs on the real clock: each frame lasts as long as the last one took, the
// pointer comes from the mouse or the first touch, and frames are paced to the engine's target
// frame rate or vertical sync by sleeping (never spinning). Closing the window ends the run
// cleanly.
//
// With --screenshot FILE the loop runs on the headless player's virtual clock instead (same frame
// durations, same input-script timing, window input ignored), so the same input gives the same
// picture on any machine, and the last frame is written as a PNG at the logical resolution. It
// works without a display under SDL_VIDEODRIVER=offscreen.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/options.h"

namespace flick {

class Autoplay;
class Engine;

class WindowedRun {
 public:
  virtual ~WindowedRun() = default;
  // Runs frames until the window closes, the game quits, the bot is done or the command line's
  // limits; returns the exit code (0, or 2 when the screenshot cannot be written or the renderer
  // cannot start). The first scene must be loaded.
  virtual int run(Engine& engine, const std::vector<ScriptEvent>& script, Autoplay* bot) = 0;
};

// Opens the window before anything else starts, so that a machine without a display stops with
// a clear message (suggesting --headless) before the game touches its store.
std::unique_ptr<WindowedRun> open_window(const Options& options, std::string* error);

// Where the windowed debug log is written: $XDG_STATE_HOME/flickgame/flickgame.log, else
// ~/.local/state/flickgame/flickgame.log.
std::string windowed_log_path();

// p-th percentile (0 to 100) of the values, by nearest rank; 0 for none.
double percentile(std::vector<double> values, double p);

}  // namespace flick
