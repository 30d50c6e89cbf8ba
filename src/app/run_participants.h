// run_participants.h — the participants of a run's frame iteration (app/participant.h), each of
// one concern, listed by the run in this order when the command line asks for them:
//   RunLimits      --frames N, --seconds S: the run ends before the frame past the limit
//   ScriptInput    --input FILE: the script's events of the frame, before the window's
//   (the window's presenter, app/presenter.h: its events, then the picture)
//   BotInput       --autoplay: the bot's pointer; the run ends when its last match is over
//   HttpPump       every playing run: the downloads due in the frame, before it runs (on the
//                  virtual clock it waits here for them, so the same input gives the same frames)
//   MemoryFigures  --memory-stats FILE: a line at each game over the bot counts
//   TraceFlush     --trace FILE on the real clock: what was traced is handed to the file after
//                  each frame, so another program can follow it
//   Pacing         a played window, natively: the swap interval and the sleep to the next
//                  frame's deadline (the only wait of a frame; the browser's animation frame paces
//                  its own loop, so a web caller leaves it out)
//   TimingLine     --timing: the frame loop's speed on standard error at the end
//   SnapshotFile   --snapshot FILE: the game's state after the last frame
// The stop on SIGINT and SIGTERM is app/stop_signals.h.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/participant.h"

namespace flick {

class Autoplay;
class Http;
class MemoryStats;
class Presenter;
class ScriptPlayer;
class TraceFile;

class RunLimits : public Participant {
 public:
  RunLimits(std::optional<std::int64_t> frames, std::optional<double> seconds) : frames_(frames), seconds_(seconds) {}
  bool go_on(const Engine& engine, std::int64_t frames) override;

 private:
  std::optional<std::int64_t> frames_;
  std::optional<double> seconds_;
};

class ScriptInput : public Participant {
 public:
  explicit ScriptInput(ScriptPlayer& player) : player_(player) {}
  bool before_frame(Engine& engine, std::int64_t frame_start) override;

 private:
  ScriptPlayer& player_;
};

class BotInput : public Participant {
 public:
  explicit BotInput(Autoplay& bot) : bot_(bot) {}
  bool go_on(const Engine& engine, std::int64_t frames) override;
  bool before_frame(Engine& engine, std::int64_t frame_start) override;

 private:
  Autoplay& bot_;
};

class HttpPump : public Participant {
 public:
  explicit HttpPump(Http& http) : http_(http) {}
  bool before_frame(Engine& engine, std::int64_t frame_start) override;

 private:
  Http& http_;
};

class MemoryFigures : public Participant {
 public:
  MemoryFigures(MemoryStats& stats, const Autoplay& bot) : stats_(stats), bot_(bot) {}
  void after_frame(Engine& engine) override;

 private:
  MemoryStats& stats_;
  const Autoplay& bot_;
  int matches_recorded_ = 0;
};

class TraceFlush : public Participant {
 public:
  explicit TraceFlush(TraceFile& trace) : trace_(trace) {}
  void after_frame(Engine& engine) override;

 private:
  TraceFile& trace_;
};

// After each frame on the real clock: vertical sync when the game asks for it (the swap waits),
// and in any case a sleep to the next frame's deadline, so that a driver that does not wait still
// leaves the CPU idle. Uncapped (--uncapped), neither. Nothing after the frame that asked to quit.
class Pacing : public Participant {
 public:
  Pacing(Presenter& window, bool capped) : window_(window), capped_(capped) {}
  bool before_frame(Engine& engine, std::int64_t frame_start) override;
  void after_frame(Engine& engine) override;

 private:
  using Clock = std::chrono::steady_clock;
  Presenter& window_;
  bool capped_;
  bool started_ = false;
  Clock::time_point deadline_;
};

class TimingLine : public Participant {
 public:
  bool go_on(const Engine& engine, std::int64_t frames) override;
  int finish(Engine& engine, std::int64_t frames) override;

 private:
  std::optional<std::chrono::steady_clock::time_point> began_;
};

// A snapshot that cannot be written is an error line and exit 2: the run's result is missing.
class SnapshotFile : public Participant {
 public:
  explicit SnapshotFile(std::string path) : path_(std::move(path)) {}
  int finish(Engine& engine, std::int64_t frames) override;

 private:
  std::string path_;
};

}  // namespace flick
