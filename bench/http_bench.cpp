// The frame loop's cost of downloading: one GET of a 64 KiB body at a time from a loopback
// server, against the same frame with no download. Results are delivered on the real clock, as a
// windowed run does, so the figure is the frame's own time and no waiting for the network. Read
// the wall-clock column: the CPU column also counts the server's and the HTTP worker's threads.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "bench_brief.h"
#include "platform/net/http.h"
#include "support/loopback_server.h"
#include "support/test_world.h"

namespace flick {
namespace {

struct DownloadWorld {
  DownloadWorld() {
    ::setenv("FLICK_MODULE_DIR", FLICK_MODULE_DIR, 0);
    server.server().Get("/64k", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(64 << 10, 'k'), "application/octet-stream");
    });
    server.start();
    world.add_scene("Empty", R"({"objects": []})");
    world.load("Empty");
    http = std::make_unique<Http>(world.engine(), HttpLimits{}, -1, false);
  }
  void frame() {
    http->before_frame(world.engine().frame_start_micros());
    world.run_frames(1);
  }
  testing::LoopbackServer server;
  testing::TestWorld world;
  std::unique_ptr<Http> http;
};

void BM_HttpFrameIdle(benchmark::State& state) {
  DownloadWorld w;
  for (auto _ : state) w.frame();
}
BENCHMARK(BM_HttpFrameIdle)->Unit(benchmark::kMicrosecond);

// Frames 2 ms apart (not timed) with no download: what the paced figure below is measured against.
void BM_HttpFrameIdlePaced(benchmark::State& state) {
  DownloadWorld w;
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    state.ResumeTiming();
    w.frame();
  }
}
BENCHMARK(BM_HttpFrameIdlePaced)->Unit(benchmark::kMicrosecond)->Iterations(bench_iterations(1000));

void BM_HttpFrameDuring64KiBGet(benchmark::State& state) {
  DownloadWorld w;
  std::string url = w.server.url("/64k");
  HttpDownload d = w.http->get_bytes(url);
  std::int64_t gets = 0, failed = 0;
  for (auto _ : state) {
    w.frame();
    if (d.done()) {
      failed += !d.result().ok || d.result().body.size() != (64u << 10);
      ++gets;
      d = w.http->get_bytes(url);
    }
  }
  state.counters["frames_per_get"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / static_cast<double>(gets ? gets : 1));
  state.counters["failed_gets"] = static_cast<double>(failed);
}
BENCHMARK(BM_HttpFrameDuring64KiBGet)->Unit(benchmark::kMicrosecond)->MinTime(bench_min_time(1.0));

// The same with 2 ms between frames (not timed), so that each frame finds the network's bytes of
// 2 ms waiting, nearer to a frame of a windowed run than back-to-back frames.
void BM_HttpFrameDuring64KiBGetPaced(benchmark::State& state) {
  DownloadWorld w;
  std::string url = w.server.url("/64k");
  HttpDownload d = w.http->get_bytes(url);
  std::int64_t gets = 0, failed = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    state.ResumeTiming();
    w.frame();
    if (d.done()) {
      failed += !d.result().ok || d.result().body.size() != (64u << 10);
      ++gets;
      d = w.http->get_bytes(url);
    }
  }
  state.counters["frames_per_get"] =
      benchmark::Counter(static_cast<double>(state.iterations()) / static_cast<double>(gets ? gets : 1));
  state.counters["failed_gets"] = static_cast<double>(failed);
}
BENCHMARK(BM_HttpFrameDuring64KiBGetPaced)->Unit(benchmark::kMicrosecond)->Iterations(bench_iterations(1000));

}  // namespace
}  // namespace flick
