// presenter.h — what a window adds to the run loop (app/player.cpp): the SDL2 window and its
// input, the GL renderer, text, sound and the debug overlay. The loop, its stop conditions and
// its clocks are the same for every run; a headless run simply has no presenter.
//
// The presenter lives in the "window" module (libflick_window.so, app/window/), loaded only when
// a window or a screenshot is asked for, so that a headless run maps no window, GPU, audio or
// text-rendering library.
//
// Played, a window runs on the real clock: each frame lasts as long as the last one took, the
// pointer comes from the mouse or the first touch, and frames are paced to the engine's target
// frame rate or vertical sync by sleeping (never spinning). Closing the window ends the run
// cleanly.
//
// With --screenshot FILE the run keeps the headless player's virtual clock (same frame
// durations, same input-script timing, window input ignored), so the same input gives the same
// picture on any machine, and the last frame is written as a PNG at the logical resolution. It
// works without a display under SDL_VIDEODRIVER=offscreen.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/options.h"

namespace flick {

class Engine;

// Pictures asked for during a run by the input verb `shot FILE`: a window's presenter installs
// this as an engine service, and writes each picture asked for in a frame after that frame, as
// a PNG at the logical resolution (played on the real clock: the scene and the UI without the
// debug overlay). A picture that cannot be written is one error line, and the run goes on.
class FrameShots {
 public:
  virtual ~FrameShots() = default;
  virtual void request(const std::string& file) = 0;
};

class Presenter {
 public:
  virtual ~Presenter() = default;
  // Gives the engine the window's services (renderer, text, overlay, sound, the windowed log
  // file) once the first scene is loaded; false, after an error line, when the renderer cannot
  // start.
  virtual bool attach(Engine& engine) = 0;
  // Takes them back; the engine must still be alive.
  virtual void detach() = 0;
  // True: frames run on the real clock and are paced; false: the virtual clock (screenshots).
  virtual bool real_time() const = 0;
  // Before the frame runs: the window's events into the engine's input. False when the window
  // was closed, which ends the run.
  virtual bool begin_frame(Engine& engine) = 0;
  // After the frame ran: shows the picture.
  virtual void end_frame(Engine& engine) = 0;
  // Frames waited for by the picture's swap (0: none); pacing on the real clock sets it.
  virtual void set_swap_interval(int frames) = 0;
  // After the last frame: writes the screenshot and the frame figures. Returns 0, or 2 when
  // the screenshot cannot be written.
  virtual int finish(Engine& engine, std::int64_t frames) = 0;
};

// Loads the window module and opens the window before anything else starts, so that a machine
// without a display stops with a clear message (suggesting --headless) before the game touches
// its store. nullptr with the error.
std::unique_ptr<Presenter> open_presenter(const Options& options, std::string* error);

// The window module's entry point: opens the window, or nullptr with the error.
using OpenPresenterFunction = Presenter*(const Options& options, std::string* error);
inline constexpr const char* kOpenPresenterSymbol = "flick_open_presenter";

}  // namespace flick
