// gl_pass_timer.h — what each pass of the renderer's frame costs, for the frame-rate bench
// (scripts/bench-passes.sh). With the environment variable FLICK_GL_PASS_TIMES naming a file, the
// renderer finishes the GL work after each pass (glFinish) and keeps the wall time each one took;
// when the renderer is torn down the file gets one line per pass: its name, the frames measured,
// the mean and the 99th percentile in milliseconds.
//
// Finishing after every pass stops a software rasteriser from overlapping one pass with the next,
// so the figures show where a frame's time goes, not the frame time of a normal run. Unset (every
// ordinary run), each mark costs one branch.
#pragma once

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace flick {

class GlPassTimer {
 public:
  GlPassTimer();
  ~GlPassTimer();
  GlPassTimer(const GlPassTimer&) = delete;
  GlPassTimer& operator=(const GlPassTimer&) = delete;

  bool on() const { return !path_.empty(); }
  // Starts a frame's first pass (after the GL work queued before it has finished).
  void begin();
  // Ends the pass named `pass` and starts the next one.
  void mark(const char* pass);

 private:
  using Clock = std::chrono::steady_clock;
  std::string path_;
  Clock::time_point last_;
  std::vector<std::string> order_;
  std::map<std::string, std::vector<double>> millis_;
};

}  // namespace flick
