// promo_world.h — an engine for the cross-promotion tests: the HTTP layer on the virtual clock
// (0.1 s latency) with the PNG decoder, content served under the embedded origin from a table of
// routes, every trace event recorded, frames run the way the headless player runs them.
#pragma once

#include <zlib.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "backends/png/png_image_decoder.h"
#include "platform/core/trace.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "support/process.h"
#include "support/test_world.h"

namespace flick::testing {

// Trace events as "FRAME EVENT ARGS", with every debug-log line as "FRAME log LINE" (as the
// headless player traces them).
class PromoTrace : public Trace, public LogSink {
 public:
  explicit PromoTrace(Engine& engine) : engine_(engine) {}
  void event(std::string_view name, std::string_view args) override {
    lines.push_back(std::to_string(engine_.frame_count()) + " " + std::string(name) + " " + std::string(args));
  }
  void write_line(std::string_view line) override { event("log", line); }
  std::vector<std::string> lines;

 private:
  Engine& engine_;
};

class PromoWorld {
 public:
  static constexpr const char* kSheetId = "sheet_1";
  static constexpr const char* kFiles = "http://services.embedded.invalid/files/";

  explicit PromoWorld(double latency = 0.1, bool offline = false) : trace_(world_.engine()) {
    ::setenv("FLICK_MODULE_DIR", FLICK_MODULE_DIR, 0);
    world_.settings().set("sheets_base", std::string(kEmbeddedOrigin));
    world_.settings().set("feed_base", kFiles);
    world_.settings().set("store_web_base", "https://store.example/app?id=");
    Engine& e = world_.engine();
    e.set_trace(&trace_);
    e.log().add_sink(&trace_);
    http_ = std::make_unique<Http>(e, HttpLimits::from_settings(world_.settings()), latency, offline);
    e.provide<Http>(http_.get());
    e.provide<ImageDecoder>(&decoder_);
    http_->register_embedded_handler("/", [this](const EmbeddedRequest& r) {
      ++requests[r.path];
      auto it = routes.find(r.query.empty() ? r.path : r.path + "?" + r.query);
      return it == routes.end() ? EmbeddedResponse{404, "not here"} : it->second;
    });
    world_.add_scene("Next", R"({"objects": []})");
  }
  ~PromoWorld() {
    world_.engine().provide<Http>(nullptr);
    world_.engine().provide<ImageDecoder>(nullptr);
    world_.engine().set_trace(nullptr);
    world_.engine().log().remove_sink(&trace_);
  }

  TestWorld& world() { return world_; }
  Engine& engine() { return world_.engine(); }
  const std::vector<std::string>& trace() const { return trace_.lines; }

  // The path and query of sheet `id`'s export, as the routes are keyed.
  static std::string sheet_route(const std::string& id = kSheetId) {
    return "/spreadsheets/u/0/d/" + id + "/export?format=tsv&id=" + id + "&gid=0";
  }
  static std::string sheet_url(const std::string& id = kSheetId) {
    return std::string(kEmbeddedOrigin) + sheet_route(id);
  }
  void serve(const std::string& route, std::string body, int status = 200) {
    routes[route] = {status, std::move(body)};
  }

  void frame() {
    http_->before_frame(engine().frame_start_micros());
    world_.run_frames(1);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  void seconds(double s) {
    double end = engine().unscaled_time() + s;
    while (engine().unscaled_time() + 1e-9 < end && !engine().quit_requested()) frame();
  }
  // The frame of the first trace event that begins with `event`, or -1.
  int frame_of(const std::string& event) const {
    for (const std::string& l : trace_.lines) {
      std::size_t space = l.find(' ');
      if (l.compare(space + 1, event.size(), event) == 0) return std::stoi(l.substr(0, space));
    }
    return -1;
  }
  int count_events(const std::string& event) const {
    int n = 0;
    for (const std::string& l : trace_.lines)
      if (l.compare(l.find(' ') + 1, event.size(), event) == 0) ++n;
    return n;
  }
  int count_log(const std::string& line) {
    int n = 0;
    for (const std::string& l : world_.log())
      if (l == line) ++n;
    return n;
  }
  bool log_has_prefix(const std::string& prefix) {
    for (const std::string& l : world_.log())
      if (l.rfind(prefix, 0) == 0) return true;
    return false;
  }

  std::map<std::string, EmbeddedResponse> routes;  // by path and query
  std::map<std::string, int> requests;             // by path

 private:
  TestWorld world_;
  PngImageDecoder decoder_;
  PromoTrace trace_;
  std::unique_ptr<Http> http_;  // goes before the engine
};

// One of the shipped posters (a real PNG), by its file name under assets/promotion/files/.
inline std::string shipped_poster(const std::string& uuid) {
  return read_text_file(std::string(FLICK_ASSETS_DIR) + "/promotion/files/" + uuid + ".png");
}

// A PNG that says it is w x h pixels (its header only, with correct checksums).
inline std::string png_claiming(std::uint32_t w, std::uint32_t h) {
  auto be = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                       static_cast<char>(v)};
  };
  auto chunk = [&](const std::string& kind, const std::string& data) {
    std::string body = kind + data;
    auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return be(static_cast<std::uint32_t>(data.size())) + body + be(crc);
  };
  std::string ihdr = be(w) + be(h) + std::string{8, 6, 0, 0, 0};
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", ihdr) +
         chunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + chunk("IEND", "");
}

}  // namespace flick::testing
