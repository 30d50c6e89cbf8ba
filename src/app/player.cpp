#include "app/player.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "app/autoplay.h"
#include "app/log_file.h"
#include "app/memory_stats.h"
#include "app/presenter.h"
#include "app/run_participants.h"
#include "app/stop_signals.h"
#include "app/trace_file.h"
#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/runtime/engine.h"
#include "platform/system/module.h"

namespace flick {

namespace {

bool read_file(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// The length of the frame that starts now: one period of the engine's target frame rate as it
// stands at the frame's start (60 when the game asks for none), in whole microseconds.
std::int64_t frame_length_micros(const Engine& engine) {
  int fps = engine.target_frame_rate() > 0 ? engine.target_frame_rate() : 60;
  return std::llround(1e6 / fps);
}

// --validate: every scene and template made once, each fault a line.
int validate(const Options& o, LogSink& out) {
  RunServices services(o);
  std::string error;
  if (!services.load(&error)) {
    out.write_line("error: " + one_line(error));
    return 2;
  }
  Engine engine;
  engine.log().add_sink(&out);
  ServiceList list;
  services.compose_core(list);
  list.provide(engine);
  auto faults = engine.validate_assets();
  for (const std::string& f : faults) out.write_line("error: " + f);
  out.write_line("validate: " + std::to_string(services.assets.scene_names().size()) + " scenes, " +
                 std::to_string(services.assets.template_names().size()) + " templates, " +
                 std::to_string(faults.size()) + " faults");
  return faults.empty() ? 0 : 2;
}

}  // namespace

// The clock of a run. Virtual: every frame lasts frame_length_micros(). Real (a played window):
// a frame lasts as long as the time since the last one began.
class GameRun::Clock {
 public:
  explicit Clock(bool real_time) : real_(real_time) {}

  std::int64_t frame_length(const Engine& engine, std::int64_t frames) {
    if (!real_) return frame_length_micros(engine);
    SteadyClock::time_point began = SteadyClock::now();
    auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(began - last_).count();
    last_ = began;
    return frames == 0 ? frame_length_micros(engine) : std::max<std::int64_t>(elapsed, 1);
  }

 private:
  using SteadyClock = std::chrono::steady_clock;
  bool real_;
  SteadyClock::time_point last_ = SteadyClock::now();
};

GameRun::GameRun(const Options& options, LogSink& out)
    : options_(options), out_(out), log_(&out), services_(options_) {}

GameRun::~GameRun() = default;

std::unique_ptr<GameRun> GameRun::start(const Options& options, LogSink& out, RunHost host, int* exit_code) {
  std::unique_ptr<GameRun> run(new GameRun(options, out));
  int code = run->begin(host);
  if (exit_code) *exit_code = code;
  if (code != 0) return nullptr;
  return run;
}

// A usage error: one line, whatever the message quotes from outside.
int GameRun::fail(const std::string& message) {
  log_->write_line("error: " + one_line(message));
  return 2;
}

int GameRun::begin(const RunHost& host) {
  const Options& o = options_;
  // The player's log file first, so that it has every line of the start-up.
  if (writes_player_log(o)) {
    log_file_ = std::make_unique<LogFile>(player_log_path());
    if (log_file_->is_open()) {
      tee_ = std::make_unique<TeeLogSink>(out_, *log_file_);
      log_ = tee_.get();
    } else {
      out_.write_line("error: log file: cannot write " + log_file_->error() +
                      "; this run logs to standard output only");
    }
  }
  if (o.headless && host.stop_on_signals) signals_ = std::make_unique<StopSignals>();
  std::string error;
  if (!services_.load(&error)) return fail(error);
  // Without --headless the game plays in a window (app/presenter.h). The window opens first, so
  // that a machine without a display stops here, before anything touches the store.
  if (!o.headless) {
    presenter_ = open_presenter(o, &error);
    if (!presenter_) return fail(error);
  }

  if (!o.input.empty()) {
    std::string text;
    if (!read_file(o.input, text)) return fail(o.input + ": cannot read the input script");
    if (!parse_input_script(o.input, text, script_, &error)) return fail(error);
  }
  std::vector<PrefAssignment> writes;
  for (const std::string& w : o.pref_writes) {
    writes.emplace_back();
    if (!parse_pref_assignment(w, writes.back(), error)) return fail("--pref: " + error);
  }
  std::string first = o.scene.empty() ? (o.autoplay ? kAutoplayScene : kOpeningScene) : o.scene;
  // The run's one engine hears the run's log before it is given anything, so that no line of the
  // start-up is lost.
  engine_ = std::make_unique<Engine>();
  Engine& engine = *engine_;
  engine.log().add_sink(log_);
  {
    // Make the first scene and every template it reaches before anything touches the preference
    // store, so that a broken one stops the run; the load below takes the scene made here.
    ServiceList core;
    services_.compose_core(core);
    core.provide(engine);
    if (!engine.check_scene(first, &error)) return fail(error);
  }

  if (!o.trace.empty()) {
    trace_ = TraceFile::open(o.trace);
    if (!trace_) return fail("--trace: cannot write " + o.trace);
  }
  if (!o.memory_stats.empty()) {
    memory_stats_ = MemoryStats::open(o.memory_stats);
    if (!memory_stats_) return fail("--memory-stats: cannot write " + o.memory_stats);
  }
  if (!services_.open_prefs(&error)) return fail(error);

  if (trace_) {
    trace_->record(engine);
    engine.log().add_sink(trace_.get());
  }
  engine.set_screen_size({static_cast<float>(o.screen_width), static_cast<float>(o.screen_height)});
  engine.random().seed(o.seed ? *o.seed : std::random_device{}());
  Http& http = services_.compose_play(engine_services_, engine);
  engine_services_.provide(engine);
  if (presenter_) {
    if (!presenter_->add_services(engine, engine_services_)) return 2;
    engine_services_.provide(engine);
  }

  for (const PrefAssignment& w : writes) {
    try {
      if (auto* i = std::get_if<std::int32_t>(&w.value))
        services_.prefs->set_int(w.key, *i);
      else
        services_.prefs->set_string(w.key, std::get<std::string>(w.value));
    } catch (const std::exception& e) {
      // The run was asked to start from this value: without it, it does not start.
      return fail("--pref: " + w.key + " cannot be written: " + e.what());
    }
  }
  if (!engine.load_scene_now(first, &error)) return fail(error);

  script_player_ = std::make_unique<ScriptPlayer>(engine, script_);
  // --autoplay: the bot swipes and presses buttons through the same pointer as a player.
  if (o.autoplay) bot_ = std::make_unique<Autoplay>(engine, o.seed ? *o.seed : std::random_device{}(), o.matches);
  clock_ = std::make_unique<Clock>(presenter_ && presenter_->real_time() && !host.virtual_clock);
  list_participants(host, http);
  return 0;
}

// The run's participants, in the one order every hook calls them in (player.h).
void GameRun::list_participants(const RunHost& host, Http& http) {
  const Options& o = options_;
  auto own = [this](std::unique_ptr<Participant> p) {
    participants_.push_back(p.get());
    owned_.push_back(std::move(p));
  };
  const bool real_time = presenter_ && presenter_->real_time();
  if (signals_) participants_.push_back(signals_.get());
  own(std::make_unique<RunLimits>(o.frames, o.seconds));
  own(std::make_unique<ScriptInput>(*script_player_));
  if (presenter_) participants_.push_back(presenter_.get());
  if (bot_) own(std::make_unique<BotInput>(*bot_));
  own(std::make_unique<HttpPump>(http));
  if (memory_stats_) own(std::make_unique<MemoryFigures>(*memory_stats_, *bot_));  // --memory-stats needs --autoplay
  if (trace_ && real_time) own(std::make_unique<TraceFlush>(*trace_));
  if (real_time && host.pace) own(std::make_unique<Pacing>(*presenter_, !o.uncapped));
  if (o.timing) own(std::make_unique<TimingLine>());
  if (!o.snapshot.empty()) own(std::make_unique<SnapshotFile>(o.snapshot));
}

bool GameRun::iterate() {
  if (over_) return false;
  Engine& engine = *engine_;
  // 1. The stop rules.
  for (Participant* p : participants_)
    if (!p->go_on(engine, frames_)) return stop();
  // 2. The frame's length.
  const std::int64_t start = engine.frame_start_micros();
  const std::int64_t length = clock_->frame_length(engine, frames_);
  // 3. Before the frame: its input and the downloads due.
  for (Participant* p : participants_)
    if (!p->before_frame(engine, start)) return stop();
  // 4. The frame.
  engine.run_frame(length);
  ++frames_;
  // 5. After the frame: the picture, what is measured, the wait for the next one.
  for (Participant* p : participants_) p->after_frame(engine);
  // 6. A quit asked for in the frame.
  return engine.quit_requested() ? stop() : true;
}

bool GameRun::stop() {
  over_ = true;
  return false;
}

int GameRun::finish() {
  over_ = true;
  if (finished_) return code_;
  finished_ = true;
  engine_->notify_quit();
  for (Participant* p : participants_) {
    int code = p->finish(*engine_, frames_);
    if (code_ == 0) code_ = code;
  }
  return code_;
}

int run_game(const Options& o, LogSink& out) {
  if (o.validate) return validate(o, out);
  int code = 0;
  std::unique_ptr<GameRun> run = GameRun::start(o, out, RunHost{}, &code);
  if (!run) return code;
  while (run->iterate()) {
  }
  return run->finish();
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
