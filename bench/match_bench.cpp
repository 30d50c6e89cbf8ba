// The match scene on real physics, played by the autoplay bot exactly as the headless player runs
// it (pointer in, frame out, no drawing):
//   BM_MatchFrame      CPU time of one 60 Hz frame of the match scene (runtime + physics),
//                      with its p50 and p99 over every frame measured
//   BM_WholeMatch      one whole match from the first frame to the game-over panel; the counter
//                      realtime_x is simulated time ÷ wall time of the frame loop
// The whole process is timed by scripts/bench-match.sh.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "backends/bullet/bullet_world.h"
#include "backends/headless/headless_debug_gui.h"
#include "bench_brief.h"
#include "platform/ui/overlay_layer.h"
#include "platform/ui/ui_event_system.h"
#include "support/test_world.h"

namespace flick {
namespace {

constexpr std::int64_t kFrameMicros = 16'667;

struct MatchWorld {
  testing::TestWorld world{FLICK_ASSETS_DIR};
  std::unique_ptr<Autoplay> bot;
  explicit MatchWorld(int matches) {
    world.use_physics(make_bullet_world());
    // The scenes take their service ids and links from the shipped settings, as a run does.
    std::string error;
    if (!world.settings().load_file(std::string(FLICK_ASSETS_DIR) + "/settings.json", &error))
      throw std::runtime_error(error);
    world.settings().set("store_key", "bench");
    // The UI services of a headless run, in the run's order (app/service_list.h).
    world.add_service(std::make_unique<OverlayLayer>(world.engine()));
    world.add_service(std::make_unique<UIEventSystem>(world.engine()));
    world.add_service<DebugGui, HeadlessDebugGui>(std::make_unique<HeadlessDebugGui>(world.engine()));
    bot = std::make_unique<Autoplay>(world.engine(), 1, matches);
    world.load(kAutoplayScene);
  }
  void frame() {
    Engine& e = world.engine();
    e.input().begin_frame();
    bot->before_frame();
    e.run_frame(kFrameMicros);
  }
};

double percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::size_t i = static_cast<std::size_t>(p * static_cast<double>(v.size() - 1));
  std::nth_element(v.begin(), v.begin() + static_cast<long>(i), v.end());
  return v[i];
}

void BM_MatchFrame(benchmark::State& state) {
  MatchWorld w(1'000'000);  // restarts for as long as the benchmark runs
  std::vector<double> micros;
  micros.reserve(1 << 20);
  for (auto _ : state) {
    bool in_match = w.world.engine().scene_name() == kAutoplayScene;
    auto t0 = std::chrono::steady_clock::now();
    w.frame();
    auto t1 = std::chrono::steady_clock::now();
    double us = std::chrono::duration<double, std::micro>(t1 - t0).count();
    state.SetIterationTime(us / 1e6);
    if (in_match) micros.push_back(us);
  }
  state.counters["p50_us"] = percentile(micros, 0.50);
  state.counters["p99_us"] = percentile(micros, 0.99);
  state.counters["max_us"] = micros.empty() ? 0 : *std::max_element(micros.begin(), micros.end());
}
BENCHMARK(BM_MatchFrame)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(bench_min_time(2.0));

void BM_WholeMatch(benchmark::State& state) {
  double simulated = 0, wall = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<MatchWorld>(1);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    while (!w->bot->finished()) w->frame();
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    simulated += static_cast<double>(w->world.engine().frame_start_micros()) / 1e6;
    state.PauseTiming();
    w.reset();
    state.ResumeTiming();
  }
  state.counters["realtime_x"] = wall > 0 ? simulated / wall : 0;
  state.counters["us_per_frame"] = simulated > 0 ? wall * 1e6 / (simulated * 1e6 / kFrameMicros) : 0;
}
BENCHMARK(BM_WholeMatch)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace flick
