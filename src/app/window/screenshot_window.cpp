// screenshot_window.cpp — a --screenshot run (app/presenter.h): the headless player's virtual
// clock, the window's input ignored, nothing drawn until a picture is asked for; the last frame is
// written as a PNG at the logical resolution.
#include "app/window/window_presenter.h"
#include "backends/sdl/sdl_image_decoder.h"
#include "platform/runtime/engine.h"

namespace flick {

namespace {

class ScreenshotWindow final : public WindowPresenter {
 public:
  using WindowPresenter::WindowPresenter;

  bool real_time() const override { return false; }

  // The window's events are read, so the window stays answerable, but the input is the script's.
  bool before_frame(Engine& /*engine*/, std::int64_t /*frame_start*/) override {
    frame_began();
    window_->poll(ignored_);
    ignored_.begin_frame();
    return true;
  }

  // The shots asked for in this frame: the scene and the UI with that frame's overlay.
  void after_frame(Engine& engine) override {
    if (!shots_.empty()) {
      draw();
      write_picture(engine, shots_);
      shots_.clear();
    }
    frame_ended();
  }

  // The picture of the last frame: the scene as it stands, with that frame's overlay; then shown.
  int finish(Engine& engine, std::int64_t frames) override {
    int code = 0;
    draw();
    Image picture;
    std::string error;
    if (!renderer_->read_pixels(picture) || !write_png(picture, options_.screenshot, &error)) {
      engine.log().error("--screenshot: " + (error.empty() ? "cannot read the picture" : error));
      code = 2;
    } else {
      engine.log().info("screenshot: " + options_.screenshot + " (" + std::to_string(picture.width) + "x" +
                        std::to_string(picture.height) + ", frame " + std::to_string(frames) + ")");
    }
    renderer_->present(window_->viewport(), window_->drawable_width(), window_->drawable_height());
    window_->swap();
    write_stats(engine);
    return code;
  }

 private:
  // Screenshots are always multisampled and drawn at full scale unless the command line says
  // otherwise, so the same input gives the same picture on any machine.
  void renderer_options(GlRendererOptions& ro, bool /*software*/) const override {
    ro.samples = options_.msaa >= 0 ? options_.msaa : 4;
    ro.render_scale = static_cast<float>(options_.render_scale > 0 ? options_.render_scale : 1.0);
  }

  // Drawn at the logical size, and only when a picture is asked for.
  void started(Engine& engine) override {
    Vec2 logical = engine.screen_size();
    renderer_->set_target_size(static_cast<int>(logical.x), static_cast<int>(logical.y));
    renderer_->set_drawing(false);
    platform_->set_overlay_drawing(false);
    platform_->set_overlay_scale(1);
  }

  void draw() {
    renderer_->render();
    platform_->render_overlay();
  }

  Input ignored_;
};

}  // namespace

std::unique_ptr<Presenter> make_screenshot_window(const Options& options, std::unique_ptr<SdlWindow> window) {
  return std::make_unique<ScreenshotWindow>(options, std::move(window));
}

}  // namespace flick
