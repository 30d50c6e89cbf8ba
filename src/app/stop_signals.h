// stop_signals.h — SIGINT and SIGTERM end a headless run at the end of the frame they arrive in:
// the run stops before its next frame, writes its trace and snapshot like any other end, and exits
// 128 + the signal's number (130, 143). A second signal while that frame is still running ends
// the process at once, the way the signal normally does.
//
// A window stops on its own (SDL turns the signals into a closed window); a web caller has no
// signals and leaves this out.
#pragma once

#include "app/participant.h"

namespace flick {

class StopSignals : public Participant {
 public:
  // Catches both signals from now on, until this is destroyed.
  StopSignals();
  ~StopSignals() override;
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool go_on(const Engine& engine, std::int64_t frames) override;
  // "stopped by SIGTERM after N frames" and 143 when a signal ended the run; else 0.
  int finish(Engine& engine, std::int64_t frames) override;
};

}  // namespace flick
