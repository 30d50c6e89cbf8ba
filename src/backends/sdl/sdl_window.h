// sdl_window.h — the game's window on SDL2: portrait, resizable, high-density aware, sized to fit
// the display, with a fullscreen toggle (F11 or Alt+Enter), and an OpenGL 3.3 core context (or
// OpenGL ES 3.0 where only that is offered). It turns the mouse, the first touch and the back key
// (Escape, or the phone's back key) into the game's input, in logical pixels with the origin at
// the bottom-left corner of the letterboxed game screen.
//
// Losing focus changes nothing by itself; closing the window asks the game to quit. Works with
// SDL's offscreen video driver (SDL_VIDEODRIVER=offscreen), which needs no display at all.
#pragma once

#include <memory>
#include <string>

#include "backends/sdl/letterbox.h"
#include "platform/runtime/input.h"

namespace flick {

struct Image;

struct WindowOptions {
  std::string title = "TOP BINS";  // the name a player sees; the program and package stay flickgame
  Vec2 logical{720, 1280};
  bool fullscreen = false;
  Vec2 size;  // window units; {0, 0}: sized to fit the display
};

// What happened to the window during one poll.
struct WindowEvents {
  bool quit = false;     // closed, or the system asked the program to end
  bool resized = false;  // the framebuffer size may have changed
};

class SdlWindow {
 public:
  // Opens the window and its GL context; nullptr with an error text that says why.
  static std::unique_ptr<SdlWindow> open(const WindowOptions& options, std::string* error);
  ~SdlWindow();
  SdlWindow(const SdlWindow&) = delete;
  SdlWindow& operator=(const SdlWindow&) = delete;

  // Reads every pending event: pointer and back key into `input`, the rest into the result.
  WindowEvents poll(Input& input);
  // The game screen's place in the framebuffer.
  Viewport viewport() const;
  int drawable_width() const;
  int drawable_height() const;
  bool gles() const { return gles_; }
  // How many vertical blanks each swap waits for (0: none); false when the driver refuses.
  bool set_swap_interval(int interval);
  // The window's icon (the title bar, the task switcher); false with the reason when SDL refuses it.
  bool set_icon(const Image& picture, std::string* error);
  void swap();
  void toggle_fullscreen();
  bool fullscreen() const { return fullscreen_; }
  // The video driver in use ("x11", "wayland", "offscreen", ...).
  std::string driver() const;
  // Short description of the GL context: version and renderer.
  std::string gl_description() const;
  // Scale of the game screen against the logical size (1 at 720 × 1280 framebuffer pixels).
  float scale() const;
  // Framebuffer pixels per window unit (2 on a display of double density, the device pixel ratio
  // in a browser).
  float pixel_density() const;

 private:
  SdlWindow() = default;
  Vec2 to_logical(float window_x, float window_y) const;
  struct State;
  std::unique_ptr<State> state_;
  Vec2 logical_;
  bool gles_ = false;
  bool fullscreen_ = false;
  int swap_interval_ = -100;
};

}  // namespace flick
