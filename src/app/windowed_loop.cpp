/*
 * Opens the window, runs the engine's frames in it and writes the screenshot and timing figures at
 * the end. open_window gives the window to an SdlWindowedRun, whose run() builds the log sink,
 * decoder, fonts, text, renderer, overlay and sound as locals, so they go in reverse order while
 * the window still exists. In each frame the script, window events, bot and HTTP service act
 * before engine.run_frame; presenting, timing and pacing follow it. A screenshot run shares the
 * loop but uses fixed frame lengths, draws once after the last frame and skips pacing.
 */
#include "app/windowed_loop.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <thread>

#include "app/autoplay.h"
#include "backends/fontconfig/fontconfig_font_lookup.h"
#include "backends/gl/gl_renderer.h"
#include "backends/imgui/imgui_debug_gui.h"
#include "backends/sdl/sdl_audio.h"
#include "backends/sdl/sdl_image_decoder.h"
#include "backends/sdl/sdl_text.h"
#include "backends/sdl/sdl_window.h"
#include "platform/fonts.h"
#include "platform/http.h"
#include "platform/runtime/engine.h"
#include "platform/user_dirs.h"

namespace flick {

namespace {

using Clock = std::chrono::steady_clock;

// Appends every debug-log line to the windowed log file.
class FileLogSink : public LogSink {
 public:
  // A folder that cannot be made is not reported here: the open then fails and is_open() tells the
  // caller. Truncating leaves one run's lines in the file.
  explicit FileLogSink(const std::string& path) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    out_.open(path, std::ios::binary | std::ios::trunc);
  }
  bool is_open() const { return out_.is_open(); }
  void write_line(std::string_view line) override {
    out_ << line << '\n';
    // Flushed line by line, so a crash does not lose the lines written before it.
    out_.flush();
  }

 private:
  std::ofstream out_;
};

// CPU time of the calling thread alone; work done on other threads does not show. For example 1 s
// and 500,000 ns give 1000.5.
double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Wall-clock time since 1970, so it can be compared with times taken by other processes, which the
// steady Clock cannot. The cast comes first so that the multiplication is done in 64 bits.
std::int64_t unix_ns() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

class SdlWindowedRun : public WindowedRun {
 public:
  SdlWindowedRun(const Options& o, std::unique_ptr<SdlWindow> window) : options_(o), window_(std::move(window)) {}

  int run(Engine& engine, const std::vector<ScriptEvent>& script, Autoplay* bot) override;

 private:
  bool screenshot() const { return !options_.screenshot.empty(); }
  void write_stats(Engine& engine, const GlRenderer& renderer);

  Options options_;
  std::unique_ptr<SdlWindow> window_;
  // One entry per frame, filled only when frame statistics are asked for. run() does not clear
  // these or first_present_ns_, so an object serves one run.
  std::vector<double> cpu_ms_, wall_ms_;
  std::int64_t first_present_ns_ = 0;
  Clock::time_point loop_began_;
};

int SdlWindowedRun::run(Engine& engine, const std::vector<ScriptEvent>& script, Autoplay* bot) {
  FileLogSink log_file(windowed_log_path());
  if (log_file.is_open()) engine.log().add_sink(&log_file);
  // Declared after log_file, so the sink leaves the engine's log before it is destroyed, on the
  // early return as well.
  struct Unhook {
    Engine& engine;
    LogSink* sink;
    ~Unhook() { engine.log().remove_sink(sink); }
  } unhook{engine, &log_file};

  // Images, fonts, text, the renderer, the overlay and sound; each leaves the engine with this run.
  SdlImageDecoder decoder;
  // A decoder or font lookup the engine already has is kept; the flags record which ones were put
  // in here.
  bool own_decoder = !engine.service<ImageDecoder>();
  if (own_decoder) engine.provide<ImageDecoder>(&decoder);
  std::unique_ptr<FontconfigFontLookup> own_lookup;
  FontLookup* lookup = engine.service<FontLookup>();
  if (!lookup) {
    own_lookup = std::make_unique<FontconfigFontLookup>();
    lookup = own_lookup.get();
    engine.provide<FontLookup>(lookup);
  }
  // Takes back only what this run provided. Its place matters: it is destroyed after the text,
  // renderer, overlay and sound below, which may use these services, and before the decoder and
  // lookup themselves.
  struct Unprovide {
    Engine& engine;
    bool decoder, lookup;
    ~Unprovide() {
      if (decoder) engine.provide<ImageDecoder>(nullptr);
      if (lookup) engine.provide<FontLookup>(nullptr);
    }
  } unprovide{engine, own_decoder, own_lookup != nullptr};

  SdlTextRasterizer text(engine.assets(), lookup, engine.log());
  GlRendererOptions ro;
  ro.gles = window_->gles();
  ro.decoder = engine.service<ImageDecoder>();
  ro.text = &text;
  // Zero or more is taken as given; a negative value leaves the choice to the code below.
  ro.samples = options_.msaa;
  if (ro.samples < 0) {
    // Smooth edges, except when playing on a software rasteriser (Mesa's llvmpipe), where
    // multisampling would cost the steady frame rate; screenshots always get them.
    std::string gl = window_->gl_description();
    bool software = gl.find("llvmpipe") != std::string::npos || gl.find("softpipe") != std::string::npos ||
                    gl.find("swrast") != std::string::npos;
    ro.samples = software && !screenshot() ? 0 : 4;
  }
  GlRenderer renderer(engine, ro);
  if (!renderer.ok()) {
    engine.log().error("renderer: " + renderer.error());
    return 2;
  }
  ImGuiDebugGui overlay(engine, window_->gles(), engine.debug_gui());
  SdlAudio audio(engine);
  engine.log().info("window: " + window_->driver() + ", " + window_->gl_description());

  Vec2 logical = engine.screen_size();
  if (screenshot()) {
    renderer.set_target_size(static_cast<int>(logical.x), static_cast<int>(logical.y));
    // The frames advance without drawing; the one picture is drawn after the loop, by the explicit
    // render calls there.
    renderer.set_drawing(false);
    overlay.set_drawing(false);
    overlay.set_scale(1);
  }

  ScriptPlayer script_player(engine, script);
  std::int64_t frames = 0;
  Clock::time_point last = Clock::now(), deadline = last;
  loop_began_ = last;
  Input ignored;  // a screenshot run reads no window input
  for (;;) {
    std::int64_t start = engine.frame_start_micros();
    // Limits are tested before a frame begins, so a limit of 10 runs ten frames and a limit of 0
    // runs none.
    if (options_.frames && frames >= *options_.frames) break;
    if (bot && bot->finished()) break;
    // Measured on the engine's clock, not the wall clock.
    if (options_.seconds && static_cast<double>(start) >= *options_.seconds * 1e6) break;
    double cpu_before = thread_cpu_ms();
    Clock::time_point frame_began = Clock::now();

    std::int64_t duration;
    if (screenshot()) {
      int fps = engine.target_frame_rate() > 0 ? engine.target_frame_rate() : 60;
      // At 60 frames a second this is 16,667 microseconds, whatever the machine's speed.
      duration = std::llround(1e6 / fps);
    } else {
      // The real clock: this frame lasts as long as the time since the last one began.
      auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(frame_began - last).count();
      // The first frame has no earlier one to measure, so it gets a nominal 16,666 microseconds.
      // Later ones last at least 1, so time never stands still.
      duration = frames == 0 ? 1'000'000 / 60 : std::max<std::int64_t>(elapsed, 1);
    }
    last = frame_began;

    script_player.begin_frame(start);
    WindowEvents ev = window_->poll(screenshot() ? ignored : engine.input());
    ignored.begin_frame();
    // Leaves before the frame is run, so the frame in progress is not counted. A quit asked for by
    // the game is honoured further down, after its frame has been shown.
    if (ev.quit && !screenshot()) break;
    if (bot) bot->before_frame();
    if (auto* http = engine.service<Http>()) http->before_frame(start);

    // Read once after polling and used for both the target size and present(), so the picture and
    // its place in the window agree.
    Viewport vp = window_->viewport();
    if (!screenshot()) {
      renderer.set_target_size(vp.width, vp.height);
      overlay.set_scale(window_->scale());
    }
    engine.run_frame(duration);
    ++frames;

    if (!screenshot()) {
      renderer.present(vp, window_->drawable_width(), window_->drawable_height());
      window_->swap();
      if (!first_present_ns_) first_present_ns_ = unix_ns();
    }
    // Taken before the pacing sleep, so the wall time covers the frame's work and any wait inside
    // the swap, but not the sleep.
    if (!options_.frame_stats.empty()) {
      cpu_ms_.push_back(thread_cpu_ms() - cpu_before);
      wall_ms_.push_back(std::chrono::duration<double, std::milli>(Clock::now() - frame_began).count());
    }
    if (engine.quit_requested()) break;

    if (!screenshot() && !options_.uncapped) {
      // Pacing: vertical sync when the game asks for it (the swap waits), and in any case a sleep
      // to the frame's deadline, so a driver that does not wait still leaves the CPU idle.
      int vsync = engine.vsync_count();
      int fps = engine.target_frame_rate();
      double period_s = 0;
      // Counts are in sixtieths of a second: 2 gives a swap interval of 2 and a period of 33.3 ms.
      // The interval stops at 4, while the sleep still keeps the full period.
      if (vsync > 0) {
        window_->set_swap_interval(std::min(vsync, 4));
        period_s = vsync / 60.0;
      } else {
        window_->set_swap_interval(0);
        if (fps > 0) period_s = 1.0 / fps;
      }
      if (period_s > 0) {
        auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period_s));
        deadline += period;
        // At 50 frames a second the period is 20 ms. A frame 50 ms past its deadline keeps the
        // schedule, and the sleep returns at once until the loop has caught up; one 70 ms past it
        // restarts the schedule from now.
        Clock::time_point now = Clock::now();
        // A late frame is made up by the next ones; only after a real stall does the count start again.
        if (deadline + 3 * period < now) deadline = now;
        std::this_thread::sleep_until(deadline);
      } else {
        // With no rate to keep, the deadline follows the clock, so a rate set later counts from
        // then and not from an old deadline.
        deadline = Clock::now();
      }
    } else if (!screenshot()) {
      window_->set_swap_interval(0);
    }
  }

  int code = 0;
  if (screenshot()) {
    // The picture of the last frame: the scene as it stands, with that frame's overlay.
    renderer.render();
    overlay.render_last();
    Image picture;
    std::string error;
    if (!renderer.read_pixels(picture) || !write_png(picture, options_.screenshot, &error)) {
      engine.log().error("--screenshot: " + (error.empty() ? "cannot read the picture" : error));
      code = 2;
    } else {
      engine.log().info("screenshot: " + options_.screenshot + " (" + std::to_string(picture.width) + "x" +
                        std::to_string(picture.height) + ", frame " + std::to_string(frames) + ")");
    }
    // Shows the finished picture in the window too; the file has been written or has failed by
    // now.
    renderer.present(window_->viewport(), window_->drawable_width(), window_->drawable_height());
    window_->swap();
  }
  if (!options_.frame_stats.empty()) write_stats(engine, renderer);
  return code;
}

void SdlWindowedRun::write_stats(Engine& engine, const GlRenderer& renderer) {
  nlohmann::ordered_json j;
  // Runs from the start of the loop to this point, so pacing sleeps and the writing of a
  // screenshot count in the seconds and lower the fps.
  double wall = std::chrono::duration<double>(Clock::now() - loop_began_).count();
  j["frames"] = cpu_ms_.size();
  j["seconds"] = wall;
  j["fps"] = wall > 0 ? static_cast<double>(cpu_ms_.size()) / wall : 0.0;
  j["cpu_ms"] = {{"p50", percentile(cpu_ms_, 50)}, {"p99", percentile(cpu_ms_, 99)}, {"max", percentile(cpu_ms_, 100)}};
  j["wall_ms"] = {{"p50", percentile(wall_ms_, 50)}, {"p99", percentile(wall_ms_, 99)}};
  j["first_present_unix_ns"] = first_present_ns_;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  j["peak_rss_kb"] = usage.ru_maxrss;
  j["draw_calls"] = renderer.draw_calls();
  j["scene"] = engine.scene_name();
  std::ofstream out(options_.frame_stats, std::ios::binary);
  out << j.dump(2) << '\n';
  // Tested after writing, so a file that could not be opened is reported here as well.
  if (!out) engine.log().error("--frame-stats: cannot write " + options_.frame_stats);
}

}  // namespace

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  // With 10 values, p = 50 gives rank 5 and index 4, the fifth smallest; p = 99 gives 9.9, rounded
  // up to rank 10, the largest. A rank of 0 is taken as the first value.
  double rank = std::ceil(std::clamp(p, 0.0, 100.0) / 100.0 * static_cast<double>(values.size()));
  std::size_t index = rank < 1 ? 0 : static_cast<std::size_t>(rank) - 1;
  return values[std::min(index, values.size() - 1)];
}

std::string windowed_log_path() {
  const std::string dir = user_state_dir();
  // Without a state folder the log goes to the current directory.
  return (dir.empty() ? std::string(".") : dir) + "/flickgame.log";
}

// Both window sides must be positive to count. Otherwise a screenshot run at 1280x720 opens a
// 640x360 window, and normal play leaves the size at the default of WindowOptions. Returns null
// when the window cannot be opened.
std::unique_ptr<WindowedRun> open_window(const Options& o, std::string* error) {
  WindowOptions w;
  w.logical = {static_cast<float>(o.screen_width), static_cast<float>(o.screen_height)};
  w.fullscreen = o.fullscreen;
  if (o.window_width > 0 && o.window_height > 0)
    w.size = {static_cast<float>(o.window_width), static_cast<float>(o.window_height)};
  else if (!o.screenshot.empty())
    w.size = {w.logical.x / 2, w.logical.y / 2};  // the picture is drawn at full size off-window
  std::unique_ptr<SdlWindow> window = SdlWindow::open(w, error);
  if (!window) return nullptr;
  return std::make_unique<SdlWindowedRun>(o, std::move(window));
}

}  // namespace flick
