// Headless runs that download: the player delivers on its virtual clock, so two runs of the same
// scene against the same server write the same trace, byte for byte.
#include <gtest/gtest.h>

#include "app/options.h"
#include "app/player.h"
#include "platform/net/http.h"
#include "platform/runtime/runtime.h"
#include "support/loopback_server.h"
#include "support/process.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

// Downloads from the server the setting "probe_base" names and from the embedded origin, one
// after another, and logs what came back; then opens the store page.
class HttpProbe : public Component {
 public:
  // wake() runs before start(), so the handler is in place before the routine makes its first
  // request. The reply to /v1/board is "embedded /v1/board", 18 bytes, the size the trace is
  // checked for.
  void wake() override {
    engine().service<Http>()->register_embedded_handler("/v1/", [](const EmbeddedRequest& r) {
      return EmbeddedResponse{200, "embedded " + r.path};
    });
  }
  void start() override { start_routine(probe()); }
  static void describe(Describe<HttpProbe>&) {}

 private:
  // The lambdas below capture locals by reference; that holds across co_await because a
  // coroutine's locals live in its frame, not on the caller's stack.
  Routine probe() {
    Http& http = *engine().service<Http>();
    std::string base = engine().settings().get("probe_base");
    HttpDownload a = http.get_text(base + "/hello");
    HttpDownload b = http.post_json(base + "/echo", R"({"n":1})");
    // Both requests go out before the wait, so they are pending together and arrive in the same
    // frame; each later download starts only once the one before it is done.
    co_await wait_until([&] { return a.done() && b.done(); });
    report("hello", a);
    report("echo", b);
    HttpDownload c = http.get_text(std::string(kEmbeddedOrigin) + "/v1/board");
    co_await wait_until([&] { return c.done(); });
    report("embedded", c);
    HttpDownload d = http.get_text(base + "/missing");
    // done() must turn true for a failure as well, or the routine would wait here for good and not
    // reach the store page.
    co_await wait_until([&] { return d.done(); });
    report("missing", d);
    engine().open_url("market://details?id=com.example.game");
  }
  void report(const std::string& what, const HttpDownload& d) {
    const HttpResult& r = d.result();
    // Empty parts keep their separators: a success ends in a space ("hello: ok 200 hi "), and an
    // offline failure has two spaces after its status ("failed 0  offline"). The expected trace
    // lines depend on this.
    debug_log(what + ": " + (r.ok ? "ok " : "failed ") + std::to_string(r.status) + " " + r.text() + " " + r.error);
  }
};
FLICK_COMPONENT(HttpProbe)

class ProbeServer : public LoopbackServer {
 public:
  // /missing is left without a route on purpose, so the server answers it with 404. The routes are
  // added before start(), so the first request already finds them.
  ProbeServer() {
    server().Get("/hello", [](const httplib::Request&, httplib::Response& r) { r.set_content("hi", "text/plain"); });
    server().Post("/echo",
                  [](const httplib::Request& q, httplib::Response& r) { r.set_content(q.body, "text/plain"); });
    start();
  }
};

std::string run_probe(const std::string& base, std::vector<std::string> extra = {}) {
  TempDir dir;
  // Forty frames at about 1/60 s are some 0.67 s of virtual time. The whole probe ends in frame 18
  // by default; at a latency of 0.5 s only the first pair, due in frame 30, arrives.
  std::vector<std::string> all = {"flickgame", "--headless",
                                  "--assets",  FLICK_TEST_DATA_DIR "/http_run",
                                  "--scene",   "Probe",
                                  "--prefs",   ":memory:",
                                  "--frames",  "40",
                                  "--set",     "probe_base=" + base,
                                  "--trace",   dir.file("t.txt")};
  all.insert(all.end(), extra.begin(), extra.end());
  // The pointers refer into the strings of `all`, so it must be complete by now and stay unchanged
  // until the options are parsed.
  std::vector<const char*> argv;
  for (auto& a : all) argv.push_back(a.c_str());
  Options options;
  std::string message;
  EXPECT_FALSE(parse_command_line(static_cast<int>(argv.size()), argv.data(), options, message)) << message;
  ::setenv("FLICK_MODULE_DIR", FLICK_MODULE_DIR, 0);
  CaptureSink sink;
  EXPECT_EQ(run_game(options, sink), 0);
  return read_text_file(dir.file("t.txt"));
}

TEST(HttpRun, TwoHeadlessRunsThatDownloadWriteTheSameTrace) {
  ProbeServer server;
  // Both runs share one server because its address is written into the trace; a different one
  // would make the traces differ.
  std::string base = server.url("");
  std::string first = run_probe(base), second = run_probe(base);
  EXPECT_EQ(first, second);
  // Made in frame 0 (the routine starts there), delivered in frame 6 (0.1 s later), and so on.
  for (const std::string& line : std::vector<std::string>{
           "0 0.000000 http_get " + base + "/hello",
           "0 0.000000 http_post " + base + "/echo",
           "6 0.100002 http_done " + base + "/hello 200 2",
           "6 0.100002 http_done " + base + "/echo 200 7",
           "6 0.100002 log hello: ok 200 hi ",
           "6 0.100002 http_get http://services.embedded.invalid/v1/board",
           "12 0.200004 http_done http://services.embedded.invalid/v1/board 200 18",
           "18 0.300006 http_fail " + base + "/missing HTTP status 404",
           "18 0.300006 url https://store.test/details?id=com.example.game",
       })
    EXPECT_NE(first.find(line + "\n"), std::string::npos) << line << "\n" << first;
}

TEST(HttpRun, NetLatencyAndOfflineChangeWhenAndWhetherDownloadsArrive) {
  ProbeServer server;
  std::string base = server.url("");
  std::string slow = run_probe(base, {"--net-latency", "0.5"});
  // The expected frame follows from the latency: 30 frames of 0.016667 s are 0.500010 s, the first
  // frame time not below 0.5.
  EXPECT_NE(slow.find("30 0.500010 http_done " + base + "/hello 200 2\n"), std::string::npos) << slow;
  std::string offline = run_probe(base, {"--offline"});
  // Offline, the failure is traced in frame 0, where the request is made, without any latency. The
  // routine resumes from its wait a frame later, hence the log line in frame 1.
  EXPECT_NE(offline.find("0 0.000000 http_fail " + base + "/hello offline\n"), std::string::npos) << offline;
  EXPECT_NE(offline.find("1 0.016667 log hello: failed 0  offline\n"), std::string::npos) << offline;
  EXPECT_EQ(offline.find("http_done"), std::string::npos) << offline;
}

}  // namespace
}  // namespace flick::testing
