// presenter.h — what a window adds to a run (app/player.h): the SDL2 window and its input, the
// GL renderer, text, sound and the debug overlay. The iteration, its stop rules and its clocks are
// the same for every run; a headless run simply lists no presenter.
//
// The presenter lives in the "window" module (libflick_window.so, app/window/), loaded only when
// a window or a screenshot is asked for, so that a headless run maps no window, GPU, audio or
// text-rendering library. It gives the run its services by filling the window's places of the
// run's service list (app/service_list.h); it provides nothing itself.
//
// Two presenters, one per use:
//   played      (app/window/played_window.cpp) the real clock: each frame lasts as long as the
//               last one took, the pointer comes from the mouse or the first touch, frames are
//               paced to the engine's target frame rate or vertical sync (by the run's pacing,
//               which sets the swap interval and sleeps, never spins), and closing the window
//               ends the run cleanly.
//   screenshot  (app/window/screenshot_window.cpp, --screenshot FILE) the headless player's
//               virtual clock (same frame durations, same input-script timing, window input
//               ignored), so the same input gives the same picture on any machine; nothing is
//               drawn until the end, when the last frame is written as a PNG at the logical
//               resolution. It works without a display under SDL's offscreen driver.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/participant.h"

namespace flick {

class Engine;
class ServiceList;

// Pictures asked for during a run by the input verb `shot FILE`: a window's presenter fills the
// frame-shots place with this, and writes each picture asked for in a frame after that frame, as
// a PNG at the logical resolution (played on the real clock: the scene and the UI without the
// debug overlay). A picture that cannot be written is one error line, and the run goes on.
class FrameShots {
 public:
  virtual ~FrameShots() = default;
  virtual void request(const std::string& file) = 0;
};

// As a participant: before_frame reads the window's events into the engine's input (false when
// the window was closed, which ends the run); after_frame writes the shots asked for and shows
// the picture; finish writes the screenshot and the frame figures (2 when the screenshot cannot
// be written).
class Presenter : public Participant {
 public:
  // Fills the window's places of `list` (frame shots, renderer, debug overlay, sound) for
  // `engine`, whose other services are provided already; false, after an error line, when the
  // renderer cannot start.
  virtual bool add_services(Engine& engine, ServiceList& list) = 0;
  // True: frames run on the real clock and are paced (a played window); false: the virtual clock.
  virtual bool real_time() const = 0;
  // Frames waited for by the picture's swap (0: none); the run's pacing sets it.
  virtual void set_swap_interval(int frames) = 0;
};

// Loads the window module and opens the window before anything else starts, so that a machine
// without a display stops with a clear message (suggesting --headless) before the game touches
// its store. nullptr with the error.
std::unique_ptr<Presenter> open_presenter(const Options& options, std::string* error);

// The window module's entry point: opens the window, or nullptr with the error.
using OpenPresenterFunction = Presenter*(const Options& options, std::string* error);
inline constexpr const char* kOpenPresenterSymbol = "flick_open_presenter";

}  // namespace flick
