// window_presenter.cpp — what the window module's presenters share (window_presenter.h), and the
// module's entry point, which opens the window and picks the presenter.
#include "app/window/window_presenter.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "app/service_list.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_image_decoder.h"
#include "backends/sdl/sdl_text.h"
#include "platform/media/fonts.h"
#include "platform/media/image_decode.h"
#include "platform/runtime/engine.h"

namespace flick {

namespace {

// 0.75 as "0.75", 0.5 as "0.5".
std::string scale_text(float scale) {
  char text[16];
  std::snprintf(text, sizeof text, "%g", static_cast<double>(scale));
  return text;
}

// p-th percentile (0 to 100) of the values, by nearest rank; 0 for none.
double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size()));
  std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
  return values[std::min(index, values.size() - 1)];
}

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

bool set(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// The game's badge as the played window's icon. A badge that cannot be read is one error line;
// the window keeps the desktop's default icon.
constexpr const char* kIconFile = "textures/logo.png";

void set_window_icon(Engine& engine, SdlWindow& window) {
  const std::string file = engine.assets().root() + "/" + kIconFile;
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string error = in || in.eof() ? "" : "cannot read the file";
  Image icon;
  ImageDecoder* decoder = engine.service<ImageDecoder>();
  if (error.empty() && !decoder) error = "no image decoder";
  if (error.empty() && decoder->decode(bytes, ImageLimits{}, icon, &error) && window.set_icon(icon, &error)) return;
  engine.log().error("window icon " + file + ": " + error);
}

}  // namespace

WindowPresenter::WindowPresenter(const Options& o, std::unique_ptr<SdlWindow> window)
    : options_(o), window_(std::move(window)), platform_(make_window_platform()), loop_began_(Clock::now()) {}

WindowPresenter::~WindowPresenter() = default;

bool WindowPresenter::add_services(Engine& engine, ServiceList& list) {
  text_ = std::make_unique<SdlTextRasterizer>(engine.assets(), engine.service<FontLookup>(), engine.log());
  GlRendererOptions ro;
  ro.gles = window_->gles();
  ro.decoder = engine.service<ImageDecoder>();
  ro.text = text_.get();
  ro.fxaa = options_.fxaa;
  const std::string gl = window_->gl_description();
  const bool software = platform_->fill_rate_bound() || gl.find("llvmpipe") != std::string::npos ||
                        gl.find("softpipe") != std::string::npos || gl.find("swrast") != std::string::npos;
  renderer_options(ro, software);
  auto renderer = std::make_unique<GlRenderer>(engine, ro);
  if (!renderer->ok()) {
    engine.log().error("renderer: " + renderer->error());
    return false;
  }
  list.add_kept<FrameShots>(ServicePlace::kFrameShots, *this);
  renderer_ = &list.add<GlRenderer>(ServicePlace::kRenderer, std::move(renderer));
  platform_->add_overlay(engine, list, window_->gles());
  list.add<SdlAudio>(ServicePlace::kAudio, std::make_unique<SdlAudio>(engine));
  // A screenshot's window is never shown: only a played one needs the icon.
  if (options_.screenshot.empty()) set_window_icon(engine, *window_);
  engine.log().info("window: " + window_->driver() + ", " + gl + ", msaa " + std::to_string(ro.samples) +
                    (ro.samples == 0 && ro.fxaa && ro.render_scale >= 1 ? ", fxaa" : "") +
                    (ro.samples == 0 && ro.render_scale < 1 ? ", scale " + scale_text(ro.render_scale) : ""));
  started(engine);
  loop_began_ = Clock::now();
  return true;
}

void WindowPresenter::write_picture(Engine& engine, const std::vector<std::string>& files) {
  Image picture;
  bool read = renderer_->read_pixels(picture);
  for (const std::string& file : files) {
    std::string error;
    if (read && write_png(picture, file, &error))
      engine.log().info("shot: " + file);
    else
      engine.log().error("shot: " + (error.empty() ? "cannot read the picture" : error));
  }
}

void WindowPresenter::frame_began() {
  cpu_before_ = thread_cpu_ms();
  frame_began_ = Clock::now();
}

void WindowPresenter::frame_ended() {
  if (options_.frame_stats.empty()) return;
  cpu_ms_.push_back(thread_cpu_ms() - cpu_before_);
  wall_ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - frame_began_).count());
}

void WindowPresenter::write_stats(Engine& engine) {
  if (options_.frame_stats.empty()) return;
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
  j["draw_calls"] = renderer_->draw_calls();
  j["scene"] = engine.scene_name();
  std::ofstream out(options_.frame_stats, std::ios::binary);
  out << j.dump(2) << '\n';
  if (!out) engine.log().error("--frame-stats: cannot write " + options_.frame_stats);
}

}  // namespace flick

// The module's entry point (app/presenter.h): looked up by name when the module is loaded.
extern "C" flick::Presenter* flick_open_presenter(const flick::Options& o, std::string* error) {
  using namespace flick;
  // Without a display SDL would fall back to its offscreen driver, and a played game would run
  // where no one sees it. Only a screenshot, which is drawn off the window anyway, or a driver
  // named on purpose may run so.
  if (!set("DISPLAY") && !set("WAYLAND_DISPLAY") && !set("SDL_VIDEODRIVER") && o.screenshot.empty()) {
    if (error)
      *error =
          "cannot open a window: DISPLAY and WAYLAND_DISPLAY are not set (no display? run with --headless, or "
          "name a video driver in SDL_VIDEODRIVER)";
    return nullptr;
  }
  WindowOptions w;
  w.logical = {static_cast<float>(o.screen_width), static_cast<float>(o.screen_height)};
  w.fullscreen = o.fullscreen;
  if (o.window_width > 0 && o.window_height > 0)
    w.size = {static_cast<float>(o.window_width), static_cast<float>(o.window_height)};
  else if (!o.screenshot.empty())
    w.size = {w.logical.x / 2, w.logical.y / 2};  // the picture is drawn at full size off-window
  std::unique_ptr<SdlWindow> window = SdlWindow::open(w, error);
  if (!window) return nullptr;
  std::unique_ptr<Presenter> presenter =
      o.screenshot.empty() ? make_played_window(o, std::move(window)) : make_screenshot_window(o, std::move(window));
  return presenter.release();
}
