// web_window.cpp — the browser's window platform (app/window/window_presenter.h) and the window
// module linked into the browser's build: Module::open("window") finds the presenters by the
// static form of modules (backends/static_modules/), as the desktop finds libflick_window.so.
//
// In the browser no overlay is drawn (the headless debug GUI records what components draw, for the
// snapshot and the `gui` verb, as in a headless run). The page's Back and visibility come in beside
// SDL's canvas events. Phones are paid by the pixel: the picture is drawn as on a software
// rasteriser (no multisampling, the post pass, three quarters of the 3D picture's sides unless
// --render-scale says otherwise) and at most kMaxPixelDensity pixels per CSS pixel, stretched over
// a denser canvas.
#include "app/presenter.h"
#include "app/window/window_presenter.h"
#include "backends/static_modules/static_modules.h"
#include "backends/web_page/web_page_events.h"

extern "C" flick::Presenter* flick_open_presenter(const flick::Options& o, std::string* error);

namespace flick {

namespace {

constexpr float kMaxPixelDensity = 2;

class WebWindow final : public WindowPlatform {
 public:
  bool add_overlay(Engine& /*engine*/, ServiceList& /*list*/, bool /*gles*/) override { return false; }
  void poll(Input& input) override { page_.poll(input); }
  float max_pixel_density() const override { return kMaxPixelDensity; }
  bool fill_rate_bound() const override { return true; }

 private:
  WebPageEvents page_;
};

[[maybe_unused]] const bool kRegistered =
    register_static_module("window", {{kOpenPresenterSymbol, reinterpret_cast<void*>(&flick_open_presenter)}});

}  // namespace

std::unique_ptr<WindowPlatform> make_window_platform() { return std::make_unique<WebWindow>(); }

}  // namespace flick
