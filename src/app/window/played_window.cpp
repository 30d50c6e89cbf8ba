// played_window.cpp — the window a player plays in (app/presenter.h): the real clock, the window's
// pointer and keys as the game's input, the picture drawn and shown every frame at the window's
// own size (at most the platform's pixel density: a phone's browser draws a denser screen's
// picture smaller and stretches it).
#include <time.h>

#include <algorithm>
#include <cmath>

#include "app/window/window_presenter.h"
#include "platform/runtime/engine.h"

namespace flick {

namespace {

std::int64_t unix_ns() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

class PlayedWindow final : public WindowPresenter {
 public:
  using WindowPresenter::WindowPresenter;

  bool real_time() const override { return true; }

  // A played window shows its first frame before anything of the scene is loaded.
  void started(Engine& /*engine*/) override { renderer_->set_bare_frames(1); }

  // The window's events into the engine's input; the picture follows the window's size.
  bool before_frame(Engine& engine, std::int64_t /*frame_start*/) override {
    frame_began();
    if (window_->poll(engine.input()).quit) return false;
    platform_->poll(engine.input());
    viewport_ = window_->viewport();
    const float shrink = density_shrink();
    renderer_->set_target_size(std::max(1, static_cast<int>(std::lround(viewport_.width * shrink))),
                               std::max(1, static_cast<int>(std::lround(viewport_.height * shrink))));
    renderer_->set_fills_window(shrink == 1 && viewport_.x == 0 && viewport_.y == 0 &&
                                viewport_.width == window_->drawable_width() &&
                                viewport_.height == window_->drawable_height());
    platform_->set_overlay_scale(window_->scale() * shrink);
    return true;
  }

  void after_frame(Engine& engine) override {
    write_shots(engine);
    renderer_->present(viewport_, window_->drawable_width(), window_->drawable_height());
    window_->swap();
    if (!first_present_ns_) first_present_ns_ = unix_ns();
    if (!first_full_present_ns_ && !renderer_->last_frame_bare()) first_full_present_ns_ = unix_ns();
    frame_ended();
  }

  int finish(Engine& engine, std::int64_t /*frames*/) override {
    write_stats(engine);
    return 0;
  }

 private:
  // Multisampled edges, except on a software rasteriser (Mesa's llvmpipe), where multisampling
  // would cost the steady frame rate and the cheaper post pass smooths them instead (unless
  // --fxaa off); there the 3D picture is also drawn at three quarters of the window's sides and
  // stretched under the sharp UI, since every pixel costs.
  void renderer_options(GlRendererOptions& ro, bool software) const override {
    ro.samples = options_.msaa >= 0 ? options_.msaa : software ? 0 : 4;
    ro.render_scale = static_cast<float>(options_.render_scale > 0 ? options_.render_scale : software ? 0.75 : 1.0);
  }

  // The window shows the picture at its own size: the shots asked for in this frame are drawn again
  // at the logical size, off the window (the scene and the UI, without the debug overlay), and the
  // window's picture is drawn back.
  void write_shots(Engine& engine) {
    if (shots_.empty()) return;
    GlRenderer& renderer = *renderer_;
    Vec2 logical = engine.screen_size();
    int width = renderer.target_width(), height = renderer.target_height();
    bool fills_window = renderer.fills_window();
    renderer.set_fills_window(false);
    renderer.set_target_size(static_cast<int>(logical.x), static_cast<int>(logical.y));
    renderer.render();
    write_picture(engine, shots_);
    shots_.clear();
    renderer.set_target_size(width, height);
    renderer.set_fills_window(fills_window);
    renderer.render();
  }

  // The share of the game screen's framebuffer pixels the picture is drawn at: 1, or less where
  // the framebuffer is denser than the platform's most pixels per window unit.
  float density_shrink() const {
    const float most = platform_->max_pixel_density();
    const float density = window_->pixel_density();
    return most > 0 && density > most ? most / density : 1.0f;
  }

  Viewport viewport_{};
};

}  // namespace

std::unique_ptr<Presenter> make_played_window(const Options& options, std::unique_ptr<SdlWindow> window) {
  return std::make_unique<PlayedWindow>(options, std::move(window));
}

}  // namespace flick
