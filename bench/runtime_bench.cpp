// The runtime's frame cost: a scene of 1,000 objects with three components each (a per-frame
// call, an after-update call, and a routine that waits one frame at a time). The Composed
// variant's routines wait each frame for the first of a new child routine (itself waiting one
// frame) and an object with done(), as a download with a time limit does.
//
//   build/bench/flick_bench --benchmark_filter=Runtime
#include <benchmark/benchmark.h>

#include "platform/runtime/runtime.h"
#include "support/test_world.h"

namespace flick {
namespace {

class BenchTicker : public Component {
 public:
  int ticks = 0;
  void update() override { ++ticks; }
  static void describe(Describe<BenchTicker>& d) { d.field("ticks", &BenchTicker::ticks); }
};
FLICK_COMPONENT(BenchTicker)

class BenchFollower : public Component {
 public:
  float x = 0;
  void late_update() override {
    x += 0.5f;
    game_object().set_local_position({x, 0, 0});
  }
  static void describe(Describe<BenchFollower>& d) { d.field("x", &BenchFollower::x); }
};
FLICK_COMPONENT(BenchFollower)

class BenchWaiter : public Component {
 public:
  int resumed = 0;
  void start() override { start_routine(loop()); }
  Routine loop() {
    for (;;) {
      co_await next_frame();
      ++resumed;
    }
  }
  static void describe(Describe<BenchWaiter>& d) { d.field("resumed", &BenchWaiter::resumed); }
};
FLICK_COMPONENT(BenchWaiter)

class BenchComposedWaiter : public Component {
 public:
  struct Never {
    bool done() const { return false; }
  };
  int resumed = 0;
  void start() override { start_routine(loop()); }
  Routine tick() { co_await next_frame(); }
  Routine loop() {
    Never never;
    for (;;) {
      co_await wait_any(tick(), never);
      ++resumed;
    }
  }
  static void describe(Describe<BenchComposedWaiter>& d) { d.field("resumed", &BenchComposedWaiter::resumed); }
};
FLICK_COMPONENT(BenchComposedWaiter)

void run_frame_bench(benchmark::State& state, const char* waiter) {
  const int objects = static_cast<int>(state.range(0));
  testing::TestWorld w;
  std::string scene = R"({"objects": [)";
  for (int i = 0; i < objects; ++i) {
    scene += (i ? "," : "") + std::string(R"({"name": "O)") + std::to_string(i) +
             R"(", "components": [{"type": "BenchTicker"}, {"type": "BenchFollower"}, {"type": ")" + waiter + R"("}]})";
  }
  scene += "]}";
  w.add_scene("Bench", scene);
  w.load("Bench");
  w.run_frames(2);  // starts and first waits out of the way
  for (auto _ : state) w.engine().run_frame(16'667);
  const double calls_per_frame = 3.0 * objects;
  state.counters["us_per_frame"] = benchmark::Counter(static_cast<double>(state.iterations()) * 1e-6,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["ns_per_component_call"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * calls_per_frame * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_RuntimeFrame(benchmark::State& state) { run_frame_bench(state, "BenchWaiter"); }
void BM_RuntimeFrameComposed(benchmark::State& state) { run_frame_bench(state, "BenchComposedWaiter"); }
BENCHMARK(BM_RuntimeFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RuntimeFrameComposed)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace flick

BENCHMARK_MAIN();
