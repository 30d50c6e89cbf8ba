// window_presenter.cpp — the window module's presenter (app/presenter.h): the SDL2 window and its
// input, the GL renderer, text, fonts, sound and the Dear ImGui overlay around the engine. The
// run loop itself is app/player.cpp's, shared with headless runs.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>

#include "app/presenter.h"
#include "backends/fontconfig/fontconfig_font_lookup.h"
#include "backends/gl/gl_renderer.h"
#include "backends/imgui/imgui_debug_gui.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_image_decoder.h"
#include "backends/sdl/sdl_text.h"
#include "backends/sdl/sdl_window.h"
#include "platform/fonts.h"
#include "platform/runtime/engine.h"
#include "platform/user_dirs.h"

namespace flick {

namespace {

// 0.75 as "0.75", 0.5 as "0.5".
std::string scale_text(float scale) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(scale));
  return text;
}

using Clock = std::chrono::steady_clock;

// Where the windowed debug log is written: $XDG_STATE_HOME/flickgame/flickgame.log, else
// ~/.local/state/flickgame/flickgame.log.
std::string windowed_log_path() {
  const std::string dir = user_state_dir();
  return (dir.empty() ? std::string(".") : dir) + "/flickgame.log";
}

// p-th percentile (0 to 100) of the values, by nearest rank; 0 for none.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size()));
  std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
  return values[std::min(index, values.size() - 1)];
}

// Appends every debug-log line to the windowed log file.
class FileLogSink : public LogSink {
 public:
  explicit FileLogSink(const std::string& path) {
    make_private_file(path, nullptr);  // the log is the user's alone (0600, in a 0700 folder)
    out_.open(path, std::ios::binary | std::ios::trunc);
  }
  bool is_open() const { return out_.is_open(); }
  void write_line(std::string_view line) override {
    out_ << line << '\n';
    out_.flush();
  }

 private:
  std::ofstream out_;
};

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

std::int64_t unix_ns() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// What the window gives one engine, made in attach() and taken back in detach(), in this order
// (members are destroyed in reverse).
struct Attached {
  explicit Attached(Engine& e) : engine(e), log_file(windowed_log_path()) {
    if (log_file.is_open()) engine.log().add_sink(&log_file);
  }
  ~Attached() {
    audio.reset();
    overlay.reset();
    renderer.reset();
    text.reset();
    if (own_lookup && engine.service<FontLookup>() == own_lookup.get()) engine.provide<FontLookup>(nullptr);
    engine.log().remove_sink(&log_file);
  }
  Engine& engine;
  FileLogSink log_file;
  std::unique_ptr<FontconfigFontLookup> own_lookup;
  std::unique_ptr<SdlTextRasterizer> text;
  std::unique_ptr<GlRenderer> renderer;
  std::unique_ptr<ImGuiDebugGui> overlay;
  std::unique_ptr<SdlAudio> audio;
};

class WindowPresenter : public Presenter, public FrameShots {
 public:
  WindowPresenter(const Options& o, std::unique_ptr<SdlWindow> window) : options_(o), window_(std::move(window)) {}

  bool attach(Engine& engine) override;
  void detach() override {
    if (attached_ && attached_->engine.service<FrameShots>() == this) attached_->engine.provide<FrameShots>(nullptr);
    attached_.reset();
  }
  bool real_time() const override { return !screenshot(); }
  bool begin_frame(Engine& engine) override;
  void end_frame(Engine& engine) override;
  void set_swap_interval(int frames) override { window_->set_swap_interval(frames); }
  int finish(Engine& engine, std::int64_t frames) override;
  void request(const std::string& file) override { shots_.push_back(file); }

 private:
  bool screenshot() const { return !options_.screenshot.empty(); }
  void write_stats(Engine& engine);
  void write_shots(Engine& engine);

  Options options_;
  std::unique_ptr<SdlWindow> window_;
  std::unique_ptr<Attached> attached_;
  Input ignored_;  // a screenshot run reads no window input
  Viewport viewport_{};
  std::vector<double> cpu_ms_, wall_ms_;
  double cpu_before_ = 0;
  Clock::time_point frame_began_, loop_began_;
  std::int64_t first_present_ns_ = 0;
  std::int64_t first_full_present_ns_ = 0;  // the first frame not drawn bare (GlRenderer::set_bare_frames)
  std::vector<std::string> shots_;          // pictures asked for in this frame (the input verb `shot`)
};

bool WindowPresenter::attach(Engine& engine) {
  attached_ = std::make_unique<Attached>(engine);
  Attached& a = *attached_;
  FontLookup* lookup = engine.service<FontLookup>();
  if (!lookup) {
    a.own_lookup = std::make_unique<FontconfigFontLookup>();
    lookup = a.own_lookup.get();
    engine.provide<FontLookup>(lookup);
  }
  a.text = std::make_unique<SdlTextRasterizer>(engine.assets(), lookup, engine.log());
  GlRendererOptions ro;
  ro.gles = window_->gles();
  ro.decoder = engine.service<ImageDecoder>();
  ro.text = a.text.get();
  ro.samples = options_.msaa;
  ro.fxaa = options_.fxaa;
  const std::string gl = window_->gl_description();
  const bool software = gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos ||
                        gl.find("swrast") != std::string::npos;
  if (ro.samples < 0) {
    // Multisampled edges, except when playing on a software rasteriser (Mesa's llvmpipe), where
    // multisampling would cost the steady frame rate and the cheaper post pass smooths them
    // instead (unless --fxaa off); screenshots are always multisampled.
    ro.samples = software && !screenshot() ? 0 : 4;
  }
  // A software rasteriser pays for every pixel of the 3D picture: played on one, the picture is
  // drawn at three quarters of the window's sides and stretched under the sharp UI.
  ro.render_scale = static_cast<float>(options_.render_scale > 0   ? options_.render_scale
                                       : software && !screenshot() ? 0.75
                                                                   : 1.0);
  a.renderer = std::make_unique<GlRenderer>(engine, ro);
  if (!a.renderer->ok()) {
    engine.log().error("renderer: " + a.renderer->error());
    return false;
  }
  a.overlay = std::make_unique<ImGuiDebugGui>(engine, window_->gles(), engine.debug_gui());
  a.audio = std::make_unique<SdlAudio>(engine);
  engine.log().info("window: " + window_->driver() + ", " + gl + ", msaa " + std::to_string(ro.samples) +
                    (ro.samples == 0 && ro.fxaa && ro.render_scale >= 1 ? ", fxaa" : "") +
                    (ro.samples == 0 && ro.render_scale < 1 ? ", scale " + scale_text(ro.render_scale) : ""));

  // A played window shows its first frame before anything of the scene is loaded.
  if (!screenshot()) a.renderer->set_bare_frames(1);
  if (screenshot()) {
    Vec2 logical = engine.screen_size();
    a.renderer->set_target_size(static_cast<int>(logical.x), static_cast<int>(logical.y));
    a.renderer->set_drawing(false);
    a.overlay->set_drawing(false);
    a.overlay->set_scale(1);
  }
  engine.provide<FrameShots>(this);
  loop_began_ = Clock::now();
  return true;
}

bool WindowPresenter::begin_frame(Engine& engine) {
  cpu_before_ = thread_cpu_ms();
  frame_began_ = Clock::now();
  WindowEvents ev = window_->poll(screenshot() ? ignored_ : engine.input());
  ignored_.begin_frame();
  if (ev.quit && !screenshot()) return false;
  viewport_ = window_->viewport();
  if (!screenshot()) {
    attached_->renderer->set_target_size(viewport_.width, viewport_.height);
    attached_->renderer->set_fills_window(viewport_.x == 0 && viewport_.y == 0 &&
                                          viewport_.width == window_->drawable_width() &&
                                          viewport_.height == window_->drawable_height());
    attached_->overlay->set_scale(window_->scale());
  }
  return true;
}

void WindowPresenter::end_frame(Engine& engine) {
  if (!shots_.empty()) write_shots(engine);
  if (!screenshot()) {
    attached_->renderer->present(viewport_, window_->drawable_width(), window_->drawable_height());
    window_->swap();
    if (!first_present_ns_) first_present_ns_ = unix_ns();
    if (!first_full_present_ns_ && !attached_->renderer->last_frame_bare()) first_full_present_ns_ = unix_ns();
  }
  if (!options_.frame_stats.empty()) {
    cpu_ms_.push_back(thread_cpu_ms() - cpu_before_);
    wall_ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - frame_began_).count());
  }
}

void WindowPresenter::write_shots(Engine& engine) {
  GlRenderer& renderer = *attached_->renderer;
  Vec2 logical = engine.screen_size();
  int width = renderer.target_width(), height = renderer.target_height();
  bool fills_window = renderer.fills_window();
  // A screenshot run draws at the logical size and only when asked; a played window draws each
  // frame at its own size, so its picture is drawn again at the logical size, off the window,
  // then put back.
  renderer.set_fills_window(false);
  renderer.set_target_size(static_cast<int>(logical.x), static_cast<int>(logical.y));
  renderer.render();
  if (screenshot()) attached_->overlay->render_last();
  Image picture;
  bool read = renderer.read_pixels(picture);
  for (const std::string& file : shots_) {
    std::string error;
    if (read && write_png(picture, file, &error))
      engine.log().info("shot: " + file);
    else
      engine.log().error("shot: " + (error.empty() ? "cannot read the picture" : error));
  }
  shots_.clear();
  if (!screenshot()) {
    renderer.set_target_size(width, height);
    renderer.set_fills_window(fills_window);
    renderer.render();
  }
}

int WindowPresenter::finish(Engine& engine, std::int64_t frames) {
  int code = 0;
  GlRenderer& renderer = *attached_->renderer;
  if (screenshot()) {
    // The picture of the last frame: the scene as it stands, with that frame's overlay.
    renderer.render();
    attached_->overlay->render_last();
    Image picture;
    std::string error;
    if (!renderer.read_pixels(picture) || !write_png(picture, options_.screenshot, &error)) {
      engine.log().error("--screenshot: " + (error.empty() ? "cannot read the picture" : error));
      code = 2;
    } else {
      engine.log().info("screenshot: " + options_.screenshot + " (" + std::to_string(picture.width) + "x" +
                        std::to_string(picture.height) + ", frame " + std::to_string(frames) + ")");
    }
    renderer.present(window_->viewport(), window_->drawable_width(), window_->drawable_height());
    window_->swap();
  }
  if (!options_.frame_stats.empty()) write_stats(engine);
  return code;
}

void WindowPresenter::write_stats(Engine& engine) {
  nlohmann::ordered_json j;
  double wall = std::chrono::duration<double>(Clock::now() - loop_began_).count();
  j["frames"] = cpu_ms_.size();
  j["seconds"] = wall;
  j["fps"] = wall > 0 ? static_cast<double>(cpu_ms_.size()) / wall : 0.0;
  j["cpu_ms"] = {{"p50", percentile(cpu_ms_, 50)}, {"p99", percentile(cpu_ms_, 99)}, {"max", percentile(cpu_ms_, 100)}};
  j["wall_ms"] = {{"p50", percentile(wall_ms_, 50)}, {"p99", percentile(wall_ms_, 99)}};
  j["first_present_unix_ns"] = first_present_ns_;
  j["first_full_present_unix_ns"] = first_full_present_ns_;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  j["peak_rss_kb"] = usage.ru_maxrss;
  j["draw_calls"] = attached_->renderer->draw_calls();
  j["scene"] = engine.scene_name();
  std::ofstream out(options_.frame_stats, std::ios::binary);
  out << j.dump(2) << '\n';
  if (!out) engine.log().error("--frame-stats: cannot write " + options_.frame_stats);
}

}  // namespace

}  // namespace flick

// The module's entry point (app/presenter.h): looked up by name when the module is loaded.
extern "C" flick::Presenter* flick_open_presenter(const flick::Options& o, std::string* error) {
  using namespace flick;
  WindowOptions w;
  w.logical = {static_cast<float>(o.screen_width), static_cast<float>(o.screen_height)};
  w.fullscreen = o.fullscreen;
  if (o.window_width > 0 && o.window_height > 0)
    w.size = {static_cast<float>(o.window_width), static_cast<float>(o.window_height)};
  else if (!o.screenshot.empty())
    w.size = {w.logical.x / 2, w.logical.y / 2};  // the picture is drawn at full size off-window
  std::unique_ptr<SdlWindow> window = SdlWindow::open(w, error);
  if (!window) return nullptr;
  return new WindowPresenter(o, std::move(window));
}
