/*
 * Opens a desktop or ES OpenGL window through SDL and turns SDL's event queue into calls on the
 * game's input object. Everything hangs on the state built by open(), which is the sole way to get
 * an instance, so the other methods use the window handle without checking it. Window and
 * framebuffer sizes are asked of SDL on each call rather than stored, so pointer positions and the
 * letterbox follow a resize at once. Pointer events pass from poll() through to_logical(), which
 * uses the same viewport that callers get for drawing.
 */
#include "backends/sdl/sdl_window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>

#include "platform/media/image.h"

namespace flick {

// Fields are filled in step by step during open(), and the destructor undoes just those that were
// set.
struct SdlWindow::State {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  bool sdl_video = false;
  // Meaningful only while finger_down is true; 0 is not a marker for "no finger".
  SDL_FingerID finger = 0;
  bool finger_down = false;
};

namespace {

// The phone's back key arrives as this key code on Android.
constexpr SDL_Keycode kAndroidBackKey = SDLK_AC_BACK;

// The game draws into its own framebuffer; the window's needs colour only.
void set_context_attributes(bool gles) {
  // Called once per attempt, so the reset keeps values from the desktop attempt out of the ES one.
  // SDL reads these attributes when it creates the window and context, so they must be set before
  // both.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, gles ? SDL_GL_CONTEXT_PROFILE_ES : SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, gles ? 0 : 3);
}

}  // namespace

// Tries a desktop 3.3 core context first, then ES 3.0. Once the object exists, an early return
// destroys it and so releases whatever had been acquired up to then.
std::unique_ptr<SdlWindow> SdlWindow::open(const WindowOptions& o, std::string* error) {
  auto fail = [&](const std::string& what) {
    if (error) *error = what;
    return nullptr;
  };
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // Touches are read as touches; the mouse events SDL makes from them would count twice.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // The reverse direction is off too, or a mouse click would also arrive as a finger event.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  // Losing focus must not minimise a fullscreen game or change anything else by itself.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  // Makes Android deliver the back button as a key event, which poll() handles, instead of leaving
  // the app.
  SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
    return fail(std::string("cannot open a window: ") + SDL_GetError() +
                " (no display? run with --headless, or set SDL_VIDEODRIVER=offscreen)");
  std::unique_ptr<SdlWindow> w(new SdlWindow());
  w->state_ = std::make_unique<State>();
  // Set only after the subsystems have started, so that the destructor's quit call matches a
  // successful init.
  w->state_->sdl_video = true;
  w->logical_ = o.logical;

  Vec2 size = o.size;
  // One side at zero or below is enough to discard both and fit the logical size to the display.
  if (size.x <= 0 || size.y <= 0) {
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) usable = {0, 0, 1280, 1024};
    size = fit_window(o.logical, {static_cast<float>(usable.w), static_cast<float>(usable.h)}, 0.92f);
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (o.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  // The window is made anew for each profile, because its pixel format is chosen from the
  // attributes in force at creation.
  for (bool gles : {false, true}) {
    set_context_attributes(gles);
    SDL_Window* window =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         std::max(1, static_cast<int>(size.x)), std::max(1, static_cast<int>(size.y)), flags);
    if (!window) continue;
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
      SDL_DestroyWindow(window);
      continue;
    }
    w->state_->window = window;
    w->state_->context = context;
    w->gles_ = gles;
    break;
  }
  // Reached without a window only when both profiles failed; the SDL error text is then from the
  // last failing call.
  if (!w->state_->window)
    return fail(std::string("cannot open a window with OpenGL 3.3 or OpenGL ES 3.0: ") + SDL_GetError() +
                " (no display? run with --headless, or set SDL_VIDEODRIVER=offscreen)");
  SDL_GL_MakeCurrent(w->state_->window, w->state_->context);
  // In window units: a quarter of the default logical size, 720 / 4 = 180 by 1280 / 4 = 320.
  SDL_SetWindowMinimumSize(w->state_->window, 180, 320);
  w->fullscreen_ = o.fullscreen;
  return w;
}

bool SdlWindow::set_icon(const Image& picture, std::string* error) {
  // The buffer must hold exactly four bytes per pixel, so 16 by 16 needs 1024; a shorter one would
  // make SDL read past its end. Widening before the multiplication keeps large sizes from
  // overflowing int.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.rgba.size() != static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4) {
    if (error) *error = "the picture is empty";
    return false;
  }
  // The surface borrows the pixels; SDL copies them into the window's icon.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(picture.rgba.data()), picture.width, picture.height,
                                         32, picture.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) {
    if (error) *error = SDL_GetError();
    return false;
  }
  SDL_SetWindowIcon(state_->window, surface);
  // Frees only the surface, since the pixels still belong to the picture.
  SDL_FreeSurface(surface);
  return true;
}

// The order matters: the context goes before its window, and both before the video subsystem they
// depend on.
SdlWindow::~SdlWindow() {
  if (!state_) return;
  if (state_->context) SDL_GL_DeleteContext(state_->context);
  if (state_->window) SDL_DestroyWindow(state_->window);
  if (state_->sdl_video) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int SdlWindow::drawable_width() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(state_->window, &w, &h);
  return w;
}

int SdlWindow::drawable_height() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(state_->window, &w, &h);
  return h;
}

Viewport SdlWindow::viewport() const { return fit_letterbox(logical_, drawable_width(), drawable_height()); }

// Height alone decides the ratio: a viewport 640 pixels high for a logical height of 1280 gives
// 0.5.
float SdlWindow::scale() const {
  Viewport vp = viewport();
  return logical_.y > 0 ? vp.height / logical_.y : 1.0f;
}

// A framebuffer 1440 wide behind a window 720 wide gives 2; a window reporting no width gives 1
// instead of dividing by zero.
float SdlWindow::pixel_density() const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(state_->window, &ww, &wh);
  return ww > 0 ? static_cast<float>(drawable_width()) / static_cast<float>(ww) : 1.0f;
}

// SDL reports the mouse in window units while the viewport is in framebuffer pixels, so both sizes
// are passed for the conversion.
Vec2 SdlWindow::to_logical(float x, float y) const {
  int ww = 0, wh = 0;
  SDL_GetWindowSize(state_->window, &ww, &wh);
  Vec2 drawable{static_cast<float>(drawable_width()), static_cast<float>(drawable_height())};
  return window_to_logical({x, y}, {static_cast<float>(ww), static_cast<float>(wh)}, drawable, viewport(), logical_);
}

// Drains the whole queue, so several resizes in one poll collapse into a single flag.
WindowEvents SdlWindow::poll(Input& input) {
  WindowEvents out;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
        out.quit = true;
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
          out.resized = true;
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED)
          input.set_focus(false);
        else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED)
          input.set_focus(true);
        break;
      case SDL_KEYDOWN:
        // A held key sends repeats; dropping them makes one press count as one back step or one
        // fullscreen toggle.
        if (e.key.repeat) break;
        if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == kAndroidBackKey)
          input.press_back_key();
        else if (e.key.keysym.sym == SDLK_F11 || (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))
          toggle_fullscreen();
        break;
      case SDL_MOUSEBUTTONDOWN:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        input.pointer_down(to_logical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEBUTTONUP:
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        input.pointer_up(to_logical(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        input.pointer_move(to_logical(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // The first finger down is the pointer until it lifts; other fingers are ignored.
        int ww = 0, wh = 0;
        SDL_GetWindowSize(state_->window, &ww, &wh);
        // Finger positions come as fractions of the window, so 0.5 across a window 720 wide
        // becomes 360 before conversion.
        Vec2 p = to_logical(e.tfinger.x * ww, e.tfinger.y * wh);
        if (e.type == SDL_FINGERDOWN && !state_->finger_down) {
          state_->finger_down = true;
          state_->finger = e.tfinger.fingerId;
          input.pointer_down(p);
        } else if (state_->finger_down && e.tfinger.fingerId == state_->finger) {
          if (e.type == SDL_FINGERUP) {
            // Frees the pointer for the next touch. A second finger still resting on the screen
            // does not take over; it has to lift and press again.
            state_->finger_down = false;
            input.pointer_up(p);
          } else {
            input.pointer_move(p);
          }
        }
        break;
      }
      default:
        break;
    }
  }
  return out;
}

bool SdlWindow::set_swap_interval(int interval) {
  // The field starts at -100, so a first request for 0 or 1 still reaches SDL.
  if (interval == swap_interval_) return true;
  swap_interval_ = interval;
  return SDL_GL_SetSwapInterval(interval) == 0;
}

void SdlWindow::swap() { SDL_GL_SwapWindow(state_->window); }

void SdlWindow::toggle_fullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(state_->window, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

std::string SdlWindow::driver() const {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "?";
}

std::string SdlWindow::gl_description() const {
  // Looked up at run time through SDL; the call itself needs the context to be current on this
  // thread.
  auto get_string = reinterpret_cast<const unsigned char* (*)(unsigned)>(SDL_GL_GetProcAddress("glGetString"));
  if (!get_string) return "?";
  const unsigned char* version = get_string(0x1F02);   // GL_VERSION
  const unsigned char* renderer = get_string(0x1F01);  // GL_RENDERER
  return std::string(version ? reinterpret_cast<const char*>(version) : "?") + " on " +
         (renderer ? reinterpret_cast<const char*>(renderer) : "?");
}

}  // namespace flick
