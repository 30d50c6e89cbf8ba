// player.h — runs the game: reads the settings and the command line's inputs, gives the engine
// its services, opens the first scene and runs frames until a limit, the bot's end, a signal or
// a quit. A run is a frame iteration that the platform's loop calls, one frame per call:
//
//   int code = 0;
//   std::unique_ptr<GameRun> run = GameRun::start(options, out, RunHost{}, &code);
//   if (!run) return code;     // a usage or asset error, already written to `out`
//   while (run->iterate()) {}  // natively (run_game); the browser calls iterate() from its
//   return run->finish();      // animation frame, with RunHost{.pace = false, .stop_on_signals = false}
//
// iterate() is the one place that decides what a frame does. Its phases, in order:
//   1. stop rules   every participant may end the run before the frame: --frames, --seconds,
//                   the bot's last match, a signal
//   2. length       the frame's length from the run's clock: on the virtual clock one period of
//                   the target frame rate as it stands at the frame's start, round(10^6 / fps) µs
//                   (60 when the game asks for none); on the real clock (a played window) the
//                   time since the last frame began
//   3. before       the input script's events, the window's events (a closed window ends the
//                   run), the bot's pointer, the downloads due in the frame
//   4. the frame    Engine::run_frame (platform/runtime/engine_frame.cpp)
//   5. after        the window's shots and picture, memory figures, the trace flush, the pacing
//                   sleep to the next frame's deadline
//   6. quit         a quit asked for in the frame ends the run
// The participants (app/participant.h) are listed once, at start, in that order; a run simply
// lists none it has no use for. Nothing in a frame blocks but the native pacing sleep (a
// participant of its own, RunHost::pace) and, on the virtual clock, the wait for the downloads
// due in the frame, which keeps a run the same on any machine.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/options.h"
#include "app/participant.h"
#include "app/service_list.h"
#include "app/services.h"
#include "platform/core/log.h"

namespace flick {

class Autoplay;
class Engine;
class Http;
class LogFile;
class MemoryStats;
class Presenter;
class TeeLogSink;
class TraceFile;

// The scene the game opens when the command line names none.
inline constexpr const char* kOpeningScene = "Opening";

// What the caller's loop gives a run.
struct RunHost {
  // Pace a played window's frames by sleeping to each frame's deadline. A caller whose loop is
  // paced already (the browser's animation frame) leaves it out.
  bool pace = true;
  // SIGINT and SIGTERM end a headless run at the end of its frame (app/stop_signals.h).
  bool stop_on_signals = true;
  // A played window's frames each last one period of the target frame rate, as on the headless
  // player's virtual clock, however long they really took (the browser's test page: one frame
  // per animation frame, so a touch drag's timing gives the same force as in the headless
  // player). Downloads still complete when they are done.
  bool virtual_clock = false;
};

class GameRun {
 public:
  // Starts a run: the settings, the window (before anything touches the store, so that a machine
  // without a display stops first), the input script, the check of the first scene, the store,
  // the engine with its services, the --pref writes, the first scene and the participants. Every
  // line written from here on reaches the run's log (`out`, the player's log file, the trace).
  // nullptr when the run cannot start, with the error written and `exit_code` set (2).
  static std::unique_ptr<GameRun> start(const Options& options, LogSink& out, RunHost host, int* exit_code);
  ~GameRun();
  GameRun(const GameRun&) = delete;
  GameRun& operator=(const GameRun&) = delete;

  // Runs one frame (see above); false, with no frame run, once the run is over: call finish().
  bool iterate();
  // Ends the run: the game is told it quits, then each participant leaves what it leaves (the
  // screenshot, frame figures, the timing line, the snapshot). Returns the exit code: 0 at a
  // normal end, 2 when a result cannot be written, 128 + N after signal N.
  int finish();

  Engine& engine() { return *engine_; }
  std::int64_t frames() const { return frames_; }

 private:
  class Clock;
  GameRun(const Options& options, LogSink& out);
  // 0 when the run started, else the exit code after the error line.
  int begin(const RunHost& host);
  int fail(const std::string& message);
  void list_participants(const RunHost& host, Http& http);
  // Ends the iteration: false, for iterate() to return.
  bool stop();

  Options options_;
  LogSink& out_;                          // standard output
  std::unique_ptr<LogFile> log_file_;     // the player's log (app/log_file.h), when this run writes it
  std::unique_ptr<TeeLogSink> tee_;       // `out_` and the log file
  LogSink* log_ = nullptr;                // where the run's lines go: `out_`, or both
  std::unique_ptr<Participant> signals_;  // caught from the start
  RunServices services_;                  // what outlives the engine
  std::unique_ptr<Presenter> presenter_;  // outlives the engine's services, which draw in its window
  std::vector<ScriptEvent> script_;
  std::unique_ptr<TraceFile> trace_;
  std::unique_ptr<MemoryStats> memory_stats_;
  std::unique_ptr<Engine> engine_;
  ServiceList engine_services_;  // taken back, last place first, before the engine ends
  std::unique_ptr<Clock> clock_;
  std::unique_ptr<ScriptPlayer> script_player_;
  std::unique_ptr<Autoplay> bot_;
  std::vector<Participant*> participants_;  // in the run's order
  std::vector<std::unique_ptr<Participant>> owned_;
  std::int64_t frames_ = 0;
  bool over_ = false;      // no more frames
  bool finished_ = false;  // finish() has run
  int code_ = 0;
};

// The native run: start, `while (iterate())`, finish. Every debug-log line goes to `out`.
// Returns the process exit code: 0 at a normal end, 2 for usage or asset errors, 130 or 143 when
// SIGINT or SIGTERM ended a headless run.
int run_game(const Options& options, LogSink& out);

}  // namespace flick
