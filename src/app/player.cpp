#include "app/player.h"

#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "app/autoplay.h"
#include "app/input_script.h"
#include "app/trace_file.h"
#include "app/ui_verbs.h"
#include "app/windowed_loop.h"
#include "backends/bullet/bullet_world.h"
#include "backends/desktop/desktop_device.h"
#include "backends/desktop/xdg_open_link_handler.h"
#include "backends/sqlite/sqlite_pref_store.h"
#include "platform/http.h"
#include "platform/runtime/engine.h"
#include "platform/runtime/scene_builder.h"
#include "platform/runtime/snapshot.h"

namespace flick {

namespace {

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

// Writes the lines of the debug log to two places at once.
class TeeSink : public LogSink {
 public:
  explicit TeeSink(LogSink& out) : out_(out) {}
  void write_line(std::string_view line) override { out_.write_line(line); }

 private:
  LogSink& out_;
};

int fail(LogSink& out, const std::string& message) {
  out.write_line("error: " + message);
  return 2;
}

}  // namespace

int run_game(const Options& o, LogSink& out) {
  AssetLibrary assets(o.assets);
  Settings settings;
  std::string error;
  if (!settings.load_file(o.assets + "/settings.json", &error)) return fail(out, error);
  for (const std::string& s : o.setting_overrides) {
    auto eq = s.find('=');
    if (eq == std::string::npos) return fail(out, "--set: expected NAME=VALUE, got \"" + s + "\"");
    std::string name = s.substr(0, eq);
    if (!settings.has(name)) return fail(out, "--set: \"" + name + "\" is not a setting of the settings file");
    settings.set(name, s.substr(eq + 1));
  }

  std::unique_ptr<Device> device = with_overrides(std::make_unique<DesktopDevice>(), o.device);

  if (o.validate) {
    auto scratch = make_memory_pref_store();
    Engine engine({scratch.get(), device.get(), &settings, &assets});
    auto faults = engine.validate_assets();
    for (const std::string& f : faults) out.write_line("error: " + f);
    out.write_line("validate: " + std::to_string(assets.scene_names().size()) + " scenes, " +
                   std::to_string(assets.template_names().size()) + " templates, " + std::to_string(faults.size()) +
                   " faults");
    return faults.empty() ? 0 : 2;
  }
  // Without --headless the game plays in a window (app/windowed_loop.cpp). The window opens
  // first, so that a machine without a display stops here, before anything touches the store.
  std::unique_ptr<WindowedRun> window;
  if (!o.headless) {
    window = open_window(o, &error);
    if (!window) return fail(out, error);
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
  {
    // Make the first scene once in a throwaway world, so that a broken scene stops the run
    // before anything touches the preference store.
    auto scratch = make_memory_pref_store();
    Engine probe({scratch.get(), device.get(), &settings, &assets});
    auto desc = assets.scene(first, &error);
    std::vector<std::unique_ptr<GameObject>> made;
    if (!desc || !SceneBuilder(probe, first, desc->file).build(desc->roots, made, &error)) return fail(out, error);
    SceneBuilder::discard(made);
  }

  std::FILE* trace_file = nullptr;
  if (!o.trace.empty()) {
    trace_file = std::fopen(o.trace.c_str(), "wb");
    if (!trace_file) return fail(out, "--trace: cannot write " + o.trace);
  }

  std::unique_ptr<PrefStore> prefs;
  if (o.prefs == ":memory:") {
    prefs = make_memory_pref_store();
  } else {
    std::string path = o.prefs.empty() ? default_prefs_path() : o.prefs;
    prefs = SqlitePrefStore::open(path, &error);
    if (!prefs) {
      if (trace_file) std::fclose(trace_file);
      return fail(out, "--prefs: " + error);
    }
  }

  // The rigid-body world; made before the engine so that it outlives every body's object.
  std::unique_ptr<PhysicsWorld> physics = make_bullet_world();
  Engine engine({prefs.get(), device.get(), &settings, &assets});
  // Links open in a window run on the real clock; headless and screenshot runs open nothing.
  XdgOpenLinkHandler xdg_open;
  if (!o.headless && o.screenshot.empty()) engine.provide<SystemLinkHandler>(&xdg_open);
  // Downloads: on the virtual clock they complete after --net-latency; on the real clock when done.
  bool virtual_clock = o.headless || !o.screenshot.empty();
  Http http(engine, HttpLimits::from_settings(settings, engine.log()), virtual_clock ? o.net_latency : -1, o.offline);
  engine.provide<Http>(&http);
  engine.set_physics(physics.get());
  engine.set_screen_size({static_cast<float>(o.screen_width), static_cast<float>(o.screen_height)});
  engine.random().seed(o.seed ? *o.seed : std::random_device{}());
  // The UI toolkit's event system and the recording debug GUI (app/ui_verbs.cpp).
  std::unique_ptr<HeadlessUi> ui = install_headless_ui(engine);
  TeeSink log_out(out);
  engine.log().add_sink(&log_out);
  std::unique_ptr<TraceFile> trace;
  if (trace_file) {
    trace = std::make_unique<TraceFile>(engine, trace_file);
    engine.set_trace(trace.get());
    engine.log().add_sink(trace.get());
  }

  for (const PrefWrite& w : writes) {
    if (auto* i = std::get_if<std::int32_t>(&w.value))
      prefs->set_int(w.key, *i);
    else
      prefs->set_string(w.key, std::get<std::string>(w.value));
  }
  if (!engine.load_scene_now(first, &error)) {
    if (trace_file) std::fclose(trace_file);
    return fail(out, error);
  }

  // The loop: a virtual clock in whole microseconds; each frame lasts one period of the target
  // frame rate as it stands at the frame's start.
  ScriptPlayer script_player(engine, script);
  std::int64_t frames = 0;
  // --autoplay: the bot swipes and presses buttons through the same pointer as a player.
  std::unique_ptr<Autoplay> bot;
  if (o.autoplay) bot = std::make_unique<Autoplay>(engine, o.seed ? *o.seed : std::random_device{}(), o.matches);
  auto loop_began = std::chrono::steady_clock::now();
  // A windowed run has its own loop: the real clock, or the virtual one for --screenshot.
  int window_code = window ? window->run(engine, script, bot.get()) : 0;
  for (; !window;) {
    std::int64_t start = engine.frame_start_micros();
    if (o.frames && frames >= *o.frames) break;
    if (bot && bot->finished()) break;
    if (o.seconds && static_cast<double>(start) >= *o.seconds * 1e6) break;
    int fps = engine.target_frame_rate() > 0 ? engine.target_frame_rate() : 60;
    std::int64_t duration = std::llround(1e6 / fps);
    script_player.begin_frame(start);
    if (bot) bot->before_frame();
    http.before_frame(start);  // waits for the downloads due in this frame
    engine.run_frame(duration);
    ++frames;
    if (engine.quit_requested()) break;
  }
  engine.notify_quit();
  if (o.timing) {
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - loop_began).count();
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
      if (window_code == 0) window_code = 2;  // the run's result is missing: not a normal end
    }
  }
  engine.set_trace(nullptr);
  if (trace) engine.log().remove_sink(trace.get());
  if (trace_file) std::fclose(trace_file);
  engine.log().remove_sink(&log_out);
  engine.provide<Http>(nullptr);
  engine.provide<SystemLinkHandler>(nullptr);
  return window_code;
}

}  // namespace flick
