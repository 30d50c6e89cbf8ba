#include "app/stop_signals.h"

#include <csignal>
#include <string>

#include "platform/runtime/engine.h"

namespace flick {

namespace {

volatile std::sig_atomic_t caught_signal = 0;

extern "C" void on_stop_signal(int signal) { caught_signal = signal; }

struct sigaction previous_int, previous_term;

}  // namespace

StopSignals::StopSignals() {
  caught_signal = 0;
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  // The first signal is caught; the handler then gives way to the default, so a second one ends
  // a run whose frame does not end.
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &action, &previous_int);
  sigaction(SIGTERM, &action, &previous_term);
}

StopSignals::~StopSignals() {
  sigaction(SIGINT, &previous_int, nullptr);
  sigaction(SIGTERM, &previous_term, nullptr);
}

bool StopSignals::go_on(const Engine& /*engine*/, std::int64_t /*frames*/) { return caught_signal == 0; }

int StopSignals::finish(Engine& engine, std::int64_t frames) {
  int signal = caught_signal;
  if (signal == 0) return 0;
  engine.log().info(std::string("stopped by ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + " after " +
                    std::to_string(frames) + " frames");
  return 128 + signal;
}

}  // namespace flick
