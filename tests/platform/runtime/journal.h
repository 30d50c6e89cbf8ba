// journal.h — test components that write every lifecycle call they get into one shared journal,
// as "Object.call", so that tests can compare whole call orders.
#pragma once

#include <string>
#include <vector>

#include "platform/runtime/runtime.h"

namespace flick::testing {

std::vector<std::string>& journal();

class Recorder : public Component {
 public:
  std::string label;  // written instead of the object's name when set
  int hits = 0;
  bool log_updates = true;

  void note(const std::string& call) const {
    journal().push_back((label.empty() ? game_object().name() : label) + "." + call);
  }
  void wake() override { note("wake"); }
  void became_active() override { note("active"); }
  void became_inactive() override { note("inactive"); }
  void start() override { note("start"); }
  void fixed_step() override {
    if (log_updates) note("fixed");
  }
  void update() override {
    if (log_updates) note("update");
  }
  void late_update() override {
    if (log_updates) note("late");
  }
  void on_destroy() override { note("destroy"); }
  void on_quit() override { note("quit"); }

  void ping() { note("ping"); }
  void hit(int n) {
    hits += n;
    note("hit " + std::to_string(n));
  }
  void named(std::string s) { note("named " + s); }
  void sender(GameObject* o) { note(std::string("sender ") + (o ? o->name() : "null")); }

  Routine wait_then(double seconds) {
    note("routine begins");
    co_await wait_seconds(seconds);
    note("routine after " + std::to_string(seconds));
  }
  Routine frames(int n) {
    for (int i = 0; i < n; ++i) {
      note("frame " + std::to_string(i));
      co_await next_frame();
    }
  }

  static void describe(Describe<Recorder>& d) { describe_common(d); }
  template <class D>
  static void describe_common(Describe<D>& d) {
    d.field("label", &Recorder::label).field("hits", &Recorder::hits).field("log_updates", &Recorder::log_updates);
    d.message("ping", &Recorder::ping).message("hit", &Recorder::hit).message("named", &Recorder::named);
    d.message("sender", &Recorder::sender);
  }
};

// Runs before every default-order component in each phase.
class EarlyRecorder : public Recorder {
 public:
  static void describe(Describe<EarlyRecorder>& d) {
    describe_common(d);
    d.order(-100);
  }
};

}  // namespace flick::testing
