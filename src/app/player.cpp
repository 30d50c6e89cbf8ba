#include "app/player.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "app/autoplay.h"
#include "app/input_script.h"
#include "app/memory_stats.h"
#include "app/presenter.h"
#include "app/services.h"
#include "app/trace_file.h"
#include "app/ui_verbs.h"
#include "platform/http.h"
#include "platform/module.h"
#include "platform/runtime/engine.h"
#include "platform/runtime/scene_builder.h"
#include "platform/runtime/snapshot.h"

namespace flick {

namespace {

using Clock = std::chrono::steady_clock;

struct PrefWrite {
  std::string key;
  std::variant<std::int32_t, std::string> value;
};

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// KEY=int:N or KEY=str:TEXT. The key ends at the first "=int:" or "=str:", so a key may hold "=".
bool parse_pref_write(const std::string& text, PrefWrite& out, std::string& error) {
  std::size_t as_int = text.find("=int:"), as_str = text.find("=str:");
  std::size_t eq = std::min(as_int, as_str);
  if (eq == std::string::npos) {
    error = "--pref: expected KEY=int:N or KEY=str:TEXT, got \"" + text + "\"";
    return false;
  }
  out.key = text.substr(0, eq);
  std::string value = text.substr(eq + 5);
  if (eq == as_int) {
    std::int32_t v = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
    if (value.empty() || ec != std::errc() || end != value.data() + value.size()) {
      error = "--pref: \"" + value + "\" is not a 32-bit integer (in \"" + text + "\")";
      return false;
    }
    out.value = v;
    return true;
  }
  out.value = value;
  return true;
}

int fail(LogSink& out, const std::string& message) {
  out.write_line("error: " + message);
  return 2;
}

// The length of the frame that starts now: one period of the engine's target frame rate as it
// stands at the frame's start (60 when the game asks for none), in whole microseconds.
std::int64_t frame_length_micros(const Engine& engine) {
  int fps = engine.target_frame_rate() > 0 ? engine.target_frame_rate() : 60;
  return std::llround(1e6 / fps);
}

// The clock of a run. Virtual: every frame lasts frame_length_micros(). Real (a played window):
// a frame lasts as long as the time since the last one began, and frames are paced to the
// target frame rate or vertical sync by sleeping, never spinning.
class RunClock {
 public:
  RunClock(bool real_time, bool paced) : real_(real_time), paced_(paced) {}

  std::int64_t frame_duration(const Engine& engine, std::int64_t frames) {
    if (!real_) return frame_length_micros(engine);
    Clock::time_point began = Clock::now();
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(began - last_).count();
    last_ = began;
    if (frames == 0) deadline_ = began;
    return frames == 0 ? frame_length_micros(engine) : std::max<std::int64_t>(elapsed, 1);
  }

  // After a frame on the real clock: vertical sync when the game asks for it (the swap waits),
  // and in any case a sleep to the frame's deadline, so a driver that does not wait still leaves
  // the CPU idle.
  void pace(const Engine& engine, Presenter& presenter) {
    if (!real_) return;
    if (!paced_) {
      presenter.set_swap_interval(0);
      return;
    }
    int vsync = engine.vsync_count();
    int fps = engine.target_frame_rate();
    double period_s = 0;
    if (vsync > 0) {
      presenter.set_swap_interval(std::min(vsync, 4));
      period_s = vsync / 60.0;
    } else {
      presenter.set_swap_interval(0);
      if (fps > 0) period_s = 1.0 / fps;
    }
    if (period_s <= 0) {
      deadline_ = Clock::now();
      return;
    }
    auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period_s));
    deadline_ += period;
    Clock::time_point now = Clock::now();
    // A late frame is made up by the next ones; only after a real stall does the count start again.
    if (deadline_ + 3 * period < now) deadline_ = now;
    std::this_thread::sleep_until(deadline_);
  }

 private:
  bool real_, paced_;
  Clock::time_point last_ = Clock::now(), deadline_ = last_;
};

// Engine-side hooks of a run, taken back by scope on every path.
struct Hooks {
  Engine& engine;
  LogSink* out;
  TraceFile* trace;
  Presenter* presenter = nullptr;
  Hooks(Engine& e, LogSink* o, TraceFile* t) : engine(e), out(o), trace(t) {
    engine.log().add_sink(out);
    if (trace) {
      trace->record(engine);
      engine.log().add_sink(trace);
    }
  }
  ~Hooks() {
    if (presenter) presenter->detach();
    engine.set_trace(nullptr);
    if (trace) engine.log().remove_sink(trace);
    engine.log().remove_sink(out);
  }
};

}  // namespace

int run_game(const Options& o, LogSink& out) {
  RunServices services(o);
  std::string error;
  if (!services.load(&error)) return fail(out, error);

  if (o.validate) {
    Engine engine;
    services.install(engine, false);
    auto faults = engine.validate_assets();
    for (const std::string& f : faults) out.write_line("error: " + f);
    out.write_line("validate: " + std::to_string(services.assets.scene_names().size()) + " scenes, " +
                   std::to_string(services.assets.template_names().size()) + " templates, " +
                   std::to_string(faults.size()) + " faults");
    return faults.empty() ? 0 : 2;
  }
  // Without --headless the game plays in a window (app/presenter.h). The window opens first, so
  // that a machine without a display stops here, before anything touches the store.
  std::unique_ptr<Presenter> presenter;
  if (!o.headless) {
    presenter = open_presenter(o, &error);
    if (!presenter) return fail(out, error);
  }

  std::vector<ScriptEvent> script;
  if (!o.input.empty()) {
    std::string text;
    if (!read_file(o.input, text)) return fail(out, o.input + ": cannot read the input script");
    if (!parse_input_script(o.input, text, script, &error)) return fail(out, error);
  }
  std::vector<PrefWrite> writes;
  for (const std::string& w : o.pref_writes) {
    writes.emplace_back();
    if (!parse_pref_write(w, writes.back(), error)) return fail(out, error);
  }
  std::string first = o.scene.empty() ? (o.autoplay ? kAutoplayScene : kOpeningScene) : o.scene;
  // Make the first scene and every template it reaches before anything touches the preference
  // store, so that a broken one stops the run; the load below takes the scene made here.
  Engine engine;
  services.install(engine, false);
  if (!engine.check_scene(first, &error)) return fail(out, error);

  std::unique_ptr<TraceFile> trace;  // closed by scope
  if (!o.trace.empty()) {
    trace = TraceFile::open(o.trace);
    if (!trace) return fail(out, "--trace: cannot write " + o.trace);
  }
  std::unique_ptr<MemoryStats> memory_stats;  // closed by scope
  if (!o.memory_stats.empty()) {
    memory_stats = MemoryStats::open(o.memory_stats);
    if (!memory_stats) return fail(out, "--memory-stats: cannot write " + o.memory_stats);
  }
  if (!services.open_prefs(&error)) return fail(out, error);

  std::unique_ptr<HeadlessUi> ui = services.install(engine, true);
  // Downloads in flight end before the engine does, on every path out of this function.
  struct EndPlay {
    RunServices& services;
    Engine& engine;
    ~EndPlay() { services.end_play(engine); }
  } end_play{services, engine};
  engine.set_screen_size({static_cast<float>(o.screen_width), static_cast<float>(o.screen_height)});
  engine.random().seed(o.seed ? *o.seed : std::random_device{}());
  Hooks hooks(engine, &out, trace.get());

  for (const PrefWrite& w : writes) {
    try {
      if (auto* i = std::get_if<std::int32_t>(&w.value))
        services.prefs->set_int(w.key, *i);
      else
        services.prefs->set_string(w.key, std::get<std::string>(w.value));
    } catch (const std::exception& e) {
      // The run was asked to start from this value: without it, it does not start.
      return fail(out, "--pref: " + w.key + " cannot be written: " + e.what());
    }
  }
  if (!engine.load_scene_now(first, &error)) return fail(out, error);

  ScriptPlayer script_player(engine, script);
  // --autoplay: the bot swipes and presses buttons through the same pointer as a player.
  std::unique_ptr<Autoplay> bot;
  if (o.autoplay) bot = std::make_unique<Autoplay>(engine, o.seed ? *o.seed : std::random_device{}(), o.matches);
  int code = 0;
  if (presenter) {
    hooks.presenter = presenter.get();
    if (!presenter->attach(engine)) code = 2;
  }

  // The loop, the same for every run: the stop conditions, then one frame.
  RunClock clock(presenter && presenter->real_time(), !o.uncapped);
  std::int64_t frames = 0;
  int matches_recorded = 0;
  auto loop_began = Clock::now();
  while (code == 0) {
    std::int64_t start = engine.frame_start_micros();
    if (o.frames && frames >= *o.frames) break;
    if (bot && bot->finished()) break;
    if (o.seconds && static_cast<double>(start) >= *o.seconds * 1e6) break;
    std::int64_t duration = clock.frame_duration(engine, frames);
    script_player.begin_frame(start);
    if (presenter && !presenter->begin_frame(engine)) break;
    if (bot) bot->before_frame();
    if (Http* http = engine.service<Http>()) http->before_frame(start);  // waits for the downloads due now
    engine.run_frame(duration);
    ++frames;
    if (memory_stats && bot && bot->matches_over() != matches_recorded) {
      matches_recorded = bot->matches_over();
      memory_stats->record(matches_recorded, engine);
    }
    if (presenter) presenter->end_frame(engine);
    if (trace && presenter && presenter->real_time()) trace->flush();
    if (engine.quit_requested()) break;
    if (presenter) clock.pace(engine, *presenter);
  }
  if (presenter && code == 0) code = presenter->finish(engine, frames);
  engine.notify_quit();
  if (o.timing) {
    double wall = std::chrono::duration<double>(Clock::now() - loop_began).count();
    double simulated = static_cast<double>(engine.frame_start_micros()) / 1e6;
    std::fprintf(stderr,
                 "timing: %lld frames, %.3f s simulated in %.6f s of frame loop: %.0fx real time, %.2f us per frame\n",
                 static_cast<long long>(frames), simulated, wall, wall > 0 ? simulated / wall : 0.0,
                 frames > 0 ? wall * 1e6 / static_cast<double>(frames) : 0.0);
  }

  if (!o.snapshot.empty()) {
    std::ofstream snap(o.snapshot, std::ios::binary);
    snap << make_snapshot(engine);
    if (!snap) {
      engine.log().error("--snapshot: cannot write " + o.snapshot);
      if (code == 0) code = 2;  // the run's result is missing: not a normal end
    }
  }
  return code;
}

std::unique_ptr<Presenter> open_presenter(const Options& options, std::string* error) {
  Module* module = Module::open("window", error);
  if (!module) return nullptr;
  auto* open = module->function<OpenPresenterFunction>(kOpenPresenterSymbol);
  if (!open) {
    if (error) *error = module->path() + " has no " + kOpenPresenterSymbol;
    return nullptr;
  }
  return std::unique_ptr<Presenter>(open(options, error));
}

}  // namespace flick
