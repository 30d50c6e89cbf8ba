/*
 * Adapts each option of a run to the hooks called around a frame. A false from go_on or
 * before_frame ends the run, after_frame works on what the frame left behind, and finish gives an
 * exit code. The script player, bot, downloads and window are held by reference, so they must
 * outlive these objects.
 */
#include "app/run_participants.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <thread>

#include "app/autoplay.h"
#include "app/input_script.h"
#include "app/memory_stats.h"
#include "app/presenter.h"
#include "app/trace_file.h"
#include "platform/net/http.h"
#include "platform/runtime/engine.h"
#include "platform/runtime/snapshot.h"

namespace flick {

bool RunLimits::go_on(const Engine& engine, std::int64_t frames) {
  // With a limit of 3, counts 0, 1 and 2 pass and 3 stops; a limit of 0 runs no frame.
  if (frames_ && frames >= *frames_) return false;
  return !(seconds_ && static_cast<double>(engine.frame_start_micros()) >= *seconds_ * 1e6);
}

bool ScriptInput::before_frame(Engine& /*engine*/, std::int64_t frame_start) {
  player_.begin_frame(frame_start);
  return true;
}

bool BotInput::go_on(const Engine& /*engine*/, std::int64_t /*frames*/) { return !bot_.finished(); }

bool BotInput::before_frame(Engine& /*engine*/, std::int64_t /*frame_start*/) {
  bot_.before_frame();
  return true;
}

bool HttpPump::before_frame(Engine& /*engine*/, std::int64_t frame_start) {
  http_.before_frame(frame_start);  // waits, on the virtual clock, for the downloads due now
  return true;
}

void MemoryFigures::after_frame(Engine& engine) {
  // Compares counts, so a frame in which no match ended records nothing.
  if (bot_.matches_over() == matches_recorded_) return;
  matches_recorded_ = bot_.matches_over();
  stats_.record(matches_recorded_, engine);
}

void TraceFlush::after_frame(Engine& /*engine*/) { trace_.flush(); }

bool Pacing::before_frame(Engine& /*engine*/, std::int64_t /*frame_start*/) {
  if (!started_) deadline_ = Clock::now();  // the first frame's start: the count begins here
  started_ = true;
  return true;
}

void Pacing::after_frame(Engine& engine) {
  if (engine.quit_requested()) return;
  if (!capped_) {
    window_.set_swap_interval(0);
    return;
  }
  int vsync = engine.vsync_count();
  int fps = engine.target_frame_rate();
  double period_s = 0;
  if (vsync > 0) {
    // The period counts vsyncs at 60 Hz: 2 gives 1/30 s. A positive vsync count overrides the
    // target frame rate.
    window_.set_swap_interval(std::min(vsync, 4));
    period_s = vsync / 60.0;
  } else {
    window_.set_swap_interval(0);
    if (fps > 0) period_s = 1.0 / fps;
  }
  if (period_s <= 0) {
    // Without a rate the deadline follows the present, so a cap set later does not start from a
    // stale one.
    deadline_ = Clock::now();
    return;
  }
  auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(period_s));
  // Adding to the old deadline, not to now, keeps sleep errors from piling up. At 60 fps, a frame
  // 40 ms late sleeps not at all and keeps its deadline; beyond 50 ms the count restarts.
  deadline_ += period;
  Clock::time_point now = Clock::now();
  // A late frame is made up by the next ones; only after a real stall does the count start again.
  if (deadline_ + 3 * period < now) deadline_ = now;
  std::this_thread::sleep_until(deadline_);
}

bool TimingLine::go_on(const Engine& /*engine*/, std::int64_t /*frames*/) {
  // Starts at the first call, which leaves the run's startup out of the figure.
  if (!began_) began_ = std::chrono::steady_clock::now();
  return true;
}

int TimingLine::finish(Engine& engine, std::int64_t frames) {
  auto began = began_.value_or(std::chrono::steady_clock::now());
  double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  double simulated = static_cast<double>(engine.frame_start_micros()) / 1e6;
  std::fprintf(stderr,
               "timing: %lld frames, %.3f s simulated in %.6f s of frame loop: %.0fx real time, %.2f us per frame\n",
               static_cast<long long>(frames), simulated, wall, wall > 0 ? simulated / wall : 0.0,
               frames > 0 ? wall * 1e6 / static_cast<double>(frames) : 0.0);
  return 0;
}

int SnapshotFile::finish(Engine& engine, std::int64_t /*frames*/) {
  std::ofstream snap(path_, std::ios::binary);
  snap << make_snapshot(engine);
  // Closing flushes the buffer, so the test below also catches a write that fails late, such as on
  // a full disk.
  snap.close();
  if (snap) return 0;
  engine.log().error("--snapshot: cannot write " + path_);
  return 2;
}

}  // namespace flick
