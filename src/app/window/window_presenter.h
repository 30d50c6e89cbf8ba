// window_presenter.h — what the window module's two presenters (app/presenter.h) share: the SDL2
// window, the services they give the run (the renderer, the debug overlay, sound, the frame
// shots), the text rasterizer the renderer draws labels with, and the frame figures of
// --frame-stats. The played window (played_window.cpp) and the screenshot run
// (screenshot_window.cpp) each decide how the renderer is set up, what a frame does with the
// window and what the run leaves behind.
//
// What differs between the desktop's window and the browser's is a WindowPlatform, made by the one
// file of the build's kind: desktop_window.cpp (Dear ImGui's overlay) or app/web/web_window.cpp
// (no drawn overlay, the page's Back and visibility, a capped pixel density).
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/presenter.h"
#include "backends/gl/gl_renderer.h"
#include "backends/sdl/sdl_window.h"

namespace flick {

class Input;
class SdlTextRasterizer;

// What the build's kind adds to a window.
class WindowPlatform {
 public:
  virtual ~WindowPlatform() = default;
  // Fills the debug overlay's place of `list`, over the recorder; false when this build draws no
  // overlay (the recorder, the headless debug GUI, then stays the engine's debug GUI).
  virtual bool add_overlay(Engine& engine, ServiceList& list, bool gles) = 0;
  // The drawn overlay, when there is one: its scale (framebuffer pixels per logical pixel),
  // whether it draws each frame, and the last finished frame drawn into the bound framebuffer.
  virtual void set_overlay_scale(float /*scale*/) {}
  virtual void set_overlay_drawing(bool /*on*/) {}
  virtual void render_overlay() {}
  // Events from around the window that its toolkit does not report (the page's Back, the page
  // hidden), into `input`, after the window's own.
  virtual void poll(Input& /*input*/) {}
  // The most framebuffer pixels per window unit a played window draws the game at (0: the
  // framebuffer's own density): beyond it, the picture is drawn smaller and stretched.
  virtual float max_pixel_density() const { return 0; }
  // Whether to draw as on a software rasteriser (no multisampling, the post pass, a smaller 3D
  // picture) whatever the GL driver's name says.
  virtual bool fill_rate_bound() const { return false; }
};
std::unique_ptr<WindowPlatform> make_window_platform();

class WindowPresenter : public Presenter, public FrameShots {
 public:
  WindowPresenter(const Options& options, std::unique_ptr<SdlWindow> window);
  ~WindowPresenter() override;

  // The renderer set up by renderer_options(), the platform's overlay over the recording debug GUI,
  // sound and the frame shots, each at its place; then started().
  bool add_services(Engine& engine, ServiceList& list) override;
  void set_swap_interval(int frames) override { window_->set_swap_interval(frames); }
  void request(const std::string& file) override { shots_.push_back(file); }

 protected:
  // The renderer's multisampling and 3D scale for this use; `software`: the GL context is a
  // software rasteriser (Mesa's llvmpipe, softpipe or swrast).
  virtual void renderer_options(GlRendererOptions& options, bool software) const = 0;
  // Once the services are made.
  virtual void started(Engine& /*engine*/) {}

  // The picture as the renderer last drew it, written to each file of `files`: "shot: FILE" or
  // one error line each.
  void write_picture(Engine& engine, const std::vector<std::string>& files);
  // --frame-stats: a frame's CPU and wall time, measured from frame_began() to frame_ended().
  void frame_began();
  void frame_ended();
  // Writes the frame figures when --frame-stats asks for them.
  void write_stats(Engine& engine);

  Options options_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<WindowPlatform> platform_;
  std::unique_ptr<SdlTextRasterizer> text_;  // outlives the renderer, which draws with it
  GlRenderer* renderer_ = nullptr;           // owned by the run's service list
  std::vector<std::string> shots_;           // pictures asked for in this frame (the input verb `shot`)
  std::int64_t first_present_ns_ = 0;
  std::int64_t first_full_present_ns_ = 0;  // the first frame not drawn bare (GlRenderer::set_bare_frames)

 private:
  using Clock = std::chrono::steady_clock;
  std::vector<double> cpu_ms_, wall_ms_;
  double cpu_before_ = 0;
  Clock::time_point frame_began_, loop_began_;
};

// The two presenters: a window played on the real clock, and a --screenshot run.
std::unique_ptr<Presenter> make_played_window(const Options& options, std::unique_ptr<SdlWindow> window);
std::unique_ptr<Presenter> make_screenshot_window(const Options& options, std::unique_ptr<SdlWindow> window);

}  // namespace flick
