/*
 * Drives the HTTP layer against loopback servers and in-process handlers, and checks what a
 * download reports, when it is delivered and how it is cancelled. NetWorld joins a test engine to
 * the HTTP layer on a virtual clock; its frame() first lets the HTTP layer take in results for the
 * coming frame, then runs that frame. Transfers take real time while delivery follows virtual
 * frame starts, so tests can name the exact frame in which a result appears. HostileServer
 * supplies the routes, and the trace and log lines serve as a second witness beside the result
 * itself.
 */
#include "platform/net/http.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "backends/sdl/sdl_image_decoder.h"
#include "platform/media/image_decode.h"
#include "platform/runtime/runtime.h"
#include "platform/ui/ui_texture.h"
#include "support/loopback_server.h"
#include "support/process.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Trace events as "FRAME EVENT ARGS".
class RecordingTrace : public Trace {
 public:
  explicit RecordingTrace(Engine& engine) : engine_(engine) {}
  void event(std::string_view name, std::string_view args) override {
    // The frame number is read when the event fires, so a line such as "8 http_done ..." also
    // proves in which frame the result was delivered.
    lines.push_back(std::to_string(engine_.frame_count()) + " " + std::string(name) + " " + std::string(args));
  }
  std::vector<std::string> lines;

 private:
  // A reference, not a copy: the trace must be detached before the engine goes, which ~NetWorld
  // does.
  Engine& engine_;
};

// An engine with the HTTP layer on the virtual clock, limits from settings, frames run the way
// the headless player runs them.
class NetWorld {
 public:
  explicit NetWorld(const std::map<std::string, std::string>& settings = {}, double latency = 0.1, bool offline = false)
      : trace_(world_.engine()) {
    ::setenv("FLICK_MODULE_DIR", FLICK_MODULE_DIR, 0);
    // Settings go in before HttpLimits::from_settings reads them below; a value set later would
    // not reach these limits.
    for (const auto& [k, v] : settings) world_.settings().set(k, v);
    Engine& e = world_.engine();
    e.set_trace(&trace_);
    http_ = std::make_unique<Http>(e, HttpLimits::from_settings(world_.settings()), latency, offline);
    // Provided as a service so that components can find it through engine().service<Http>(), as
    // Fetcher does.
    e.provide<Http>(http_.get());
    e.provide<ImageDecoder>(&decoder_);
    world_.add_scene("Empty", R"({"objects": []})");
    world_.load("Empty");
  }
  // The members are destroyed after this body, with world_ last, so the engine outlives the HTTP
  // layer, the decoder and the trace. Taking the three pointers back first keeps the engine from
  // holding ones that have gone stale while it shuts down.
  ~NetWorld() {
    world_.engine().provide<Http>(nullptr);
    world_.engine().provide<ImageDecoder>(nullptr);
    world_.engine().set_trace(nullptr);
  }
  TestWorld& world() { return world_; }
  Engine& engine() { return world_.engine(); }
  Http& http() { return *http_; }
  const std::vector<std::string>& trace() const { return trace_.lines; }

  // The order matters: before_frame gets the start time of the frame about to run, so a result due
  // by then is delivered in this same frame and not one later.
  void frame() {
    http_->before_frame(engine().frame_start_micros());
    world_.run_frames(1);
  }
  // Runs frames until the download is done; the number of frames run.
  int run_until_done(const HttpDownload& d, int max_frames = 120) {
    int n = 0;
    // The cap turns a download that never ends into a failed expectation instead of an endless
    // loop. A download that is already done runs no frames and gives 0.
    while (!d.done() && n < max_frames) {
      frame();
      ++n;
    }
    return n;
  }

 private:
  TestWorld world_;
  SdlImageDecoder decoder_;
  RecordingTrace trace_;
  // Declared last, so it is destroyed first.
  std::unique_ptr<Http> http_;  // goes before the engine
};

// The text reader serves for binary files too; the pictures below come back through it as raw
// bytes in a string.
std::string read_bytes(const std::string& path) { return read_text_file(path); }

// Red counts the pixels and wraps at 256: a 6 x 4 picture holds 0 to 23, while a 32 x 32 one runs
// through the range four times. The other channels are constant and alpha is opaque.
Image gradient(int w, int h) {
  Image img;
  img.width = w;
  img.height = h;
  for (int i = 0; i < w * h; ++i) img.rgba.insert(img.rgba.end(), {static_cast<std::uint8_t>(i), 40, 90, 255});
  return img;
}

std::string png_bytes(int w, int h) {
  // The directory has to live until the file has been read back, so the bytes are returned from
  // inside its scope.
  TempDir dir;
  std::string error;
  EXPECT_TRUE(write_png(gradient(w, h), dir.file("a.png"), &error)) << error;
  return read_bytes(dir.file("a.png"));
}

std::string jpeg_bytes(int w, int h) {
  TempDir dir;
  Image img = gradient(w, h);
  // The surface borrows the pixels of img and does not copy them, so img must stay alive and
  // unchanged until SDL_FreeSurface. The pitch is w * 4 because the rows are packed without
  // padding.
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  EXPECT_EQ(IMG_SaveJPG(s, dir.file("a.jpg").c_str(), 90), 0);
  SDL_FreeSurface(s);
  return read_bytes(dir.file("a.jpg"));
}

// `size` zero bytes, gzip-compressed (a few kilobytes per ten megabytes).
std::string gzip_of_zeros(std::size_t size) {
  // Zeroing the struct leaves the allocator hooks null, which tells zlib to use its own defaults.
  z_stream z{};
  // 15 is the largest window (32 KiB), and adding 16 asks for a gzip header and trailer instead of
  // the zlib ones, to match the Content-Encoding the route announces.
  deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  std::string in(1 << 20, '\0'), out;
  char buf[1 << 16];
  // Input goes in as whole 1 MiB blocks, so a size that is not a multiple is rounded up; 16 MiB
  // takes 16 rounds.
  for (std::size_t fed = 0; fed < size; fed += in.size()) {
    z.next_in = reinterpret_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    // Only the last block may carry Z_FINISH, since it closes the stream. For 16 MiB that is the
    // round with fed at 15 MiB.
    int flush = fed + in.size() >= size ? Z_FINISH : Z_NO_FLUSH;
    // A full output buffer means deflate may have more to give, so it is called again until it
    // leaves room. Only then has it used up the block, and next_in may point at the start of the
    // zeros again.
    do {
      z.next_out = reinterpret_cast<Bytef*>(buf);
      z.avail_out = sizeof buf;
      deflate(&z, flush);
      out.append(buf, sizeof buf - z.avail_out);
    } while (z.avail_out == 0);
  }
  deflateEnd(&z);
  return out;
}

// The routes of a server that means harm, and a few honest ones.
class HostileServer : public LoopbackServer {
 public:
  HostileServer() {
    auto& s = server();
    s.Get("/hello", [](const httplib::Request&, httplib::Response& r) { r.set_content("hello", "text/plain"); });
    // Returns what arrived as JSON, so a test can check the method, headers and body as the server
    // saw them.
    s.Post("/echo", [this](const httplib::Request& q, httplib::Response& r) {
      ++echoes;
      nlohmann::json j = {{"method", q.method},
                          {"type", q.get_header_value("Content-Type")},
                          {"token", q.get_header_value("X-Token")},
                          {"body", q.body}};
      r.set_content(j.dump(), "text/plain");
    });
    // One byte per 30 ms is about 33 bytes a second, far under the 1024 of quick_limits(). Looking
    // at stopping() before each byte lets the server shut down while a client is still connected.
    s.Get("/drip", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
        if (stopping()) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        return sink.write("x", 1);
      });
    });
    // Sends 64 KiB blocks until the client hangs up or the server stops, so only the client's size
    // cap can end the transfer early.
    s.Get("/endless", [this](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/octet-stream", [this](std::size_t, httplib::DataSink& sink) {
        static const std::string block(64 << 10, 'e');
        return !stopping() && sink.write(block.data(), block.size());
      });
    });
    // The whole body is known up front, so its length is announced and a client can refuse it
    // before reading it all.
    s.Get("/big-with-length", [](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(300000, 'b'), "application/octet-stream");
    });
    // The same 300000 bytes, in 30 chunks of 10000 with no length given, so the client has to
    // count while it reads. The provider is called again with the offset reached so far and ends
    // the body at 300000.
    s.Get("/big-without-length", [](const httplib::Request&, httplib::Response& r) {
      r.set_chunked_content_provider("application/octet-stream", [](std::size_t offset, httplib::DataSink& sink) {
        static const std::string block(10000, 'c');
        if (offset >= 300000) {
          sink.done();
          return true;
        }
        return sink.write(block.data(), block.size());
      });
    });
    // Being static, it is shared by the servers of all tests, and the route's lambda can use it
    // without a capture.
    static const std::string bomb = gzip_of_zeros(16u << 20);  // 16 MiB in about 16 KiB, made once
    s.Get("/bomb", [](const httplib::Request&, httplib::Response& r) {
      r.set_header("Content-Encoding", "gzip");
      r.set_content(bomb, "application/octet-stream");
    });
    s.Get("/to-file", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("file:///etc/passwd"); });
    s.Get("/loop", [](const httplib::Request&, httplib::Response& r) { r.set_redirect("/loop"); });
    // Each hop redirects to the number below it: /hop/3 goes to 2, 1 and 0, which is three
    // redirects before "arrived".
    s.Get(R"(/hop/(\d))", [](const httplib::Request& q, httplib::Response& r) {
      int n = std::stoi(q.matches[1]);
      if (n == 0)
        r.set_content("arrived", "text/plain");
      else
        r.set_redirect("/hop/" + std::to_string(n - 1));
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& r) {
      r.status = 404;
      r.set_content("no such page", "text/plain");
    });
    png_ = png_bytes(6, 4);
    s.Get("/picture.png", [this](const httplib::Request&, httplib::Response& r) { r.set_content(png_, "image/png"); });
    std::string huge = png_;  // the IHDR of a 20000 x 20000 picture
    // Width and height are big-endian 32-bit numbers at offsets 16 and 20, after the 8-byte
    // signature and the chunk's length and type. 0x4e20 is 20000. The pixel data is still that of
    // the 6 x 4 picture, so the header alone makes the claim.
    for (int at : {16, 20}) {
      huge[at] = 0, huge[at + 1] = 0, huge[at + 2] = static_cast<char>(0x4e), huge[at + 3] = static_cast<char>(0x20);
    }
    huge_png_ = huge;
    s.Get("/huge.png",
          [this](const httplib::Request&, httplib::Response& r) { r.set_content(huge_png_, "image/png"); });
    std::string jpeg = jpeg_bytes(32, 32);
    // Half the file keeps a readable start but loses the end of the picture data, so the failure
    // comes from decoding and not from recognising the format.
    cut_jpeg_ = jpeg.substr(0, jpeg.size() / 2);
    s.Get("/cut.jpg",
          [this](const httplib::Request&, httplib::Response& r) { r.set_content(cut_jpeg_, "image/jpeg"); });
    // The content type claims PNG while the bytes start like a GIF; the expected error shows that
    // the bytes decide, not the header.
    s.Get("/noise.png", [](const httplib::Request&, httplib::Response& r) {
      r.set_content("GIF89a this is no picture we decode", "image/png");
    });
    // Started last, once the routes and the pictures they serve are in place.
    start();
  }
  // Stopped here and not left to the base class: the handlers use echoes and the strings below,
  // which are destroyed before the base destructor runs.
  ~HostileServer() { stop(); }
  // Atomic because the handlers count on the server's threads while the test reads it on its own.
  std::atomic<int> echoes{0};

 private:
  std::string png_, huge_png_, cut_jpeg_;
};

// Limits small enough for hostile routes to end quickly.
std::map<std::string, std::string> quick_limits() {
  return {{"http_connect_timeout", "0.5"}, {"http_request_timeout", "1.5"},   {"http_low_speed_limit", "1024"},
          {"http_low_speed_time", "0.3"},  {"http_max_text_bytes", "100000"}, {"http_max_image_bytes", "100000"}};
}

bool has_line(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST(Http, EveryHostileRouteEndsWithinItsBoundWithAClearError) {
  HostileServer server;
  SilentListener silent;
  struct Case {
    const char* what;
    std::string url;
    bool image;
    std::map<std::string, std::string> settings;
    std::string error;
    int status;
  } cases[] = {
      {"a slow drip", server.url("/drip"), false, {}, "too slow: under 1024 bytes/s for 0.3 s", 0},
      {"an endless chunked body", server.url("/endless"), false, {}, "body larger than 100000 bytes", 0},
      {"a body over the cap, announced", server.url("/big-with-length"), false, {}, "body larger than 100000 bytes", 0},
      {"a body over the cap, unannounced",
       server.url("/big-without-length"),
       false,
       {},
       "body larger than 100000 bytes",
       0},
      {"a gzip bomb", server.url("/bomb"), false, {}, "body larger than 100000 bytes", 0},
      {"a redirect to a local file",
       server.url("/to-file"),
       false,
       {},
       "refused protocol (only http and https): Protocol \"file\" not supported or disabled in libcurl",
       0},
      {"a redirect loop", server.url("/loop"), false, {}, "more than 3 redirects", 0},
      {"a 404 with a body", server.url("/missing"), false, {}, "HTTP status 404", 404},
      {"a 20000 x 20000 PNG header",
       server.url("/huge.png"),
       true,
       {},
       "image: image of 20000x20000 is over the limit of 4096x4096",
       200},
      {"a truncated JPEG", server.url("/cut.jpg"), true, {}, "image: truncated JPEG image", 200},
      {"bytes that are no image", server.url("/noise.png"), true, {}, "image: not a PNG or JPEG image", 200},
      {"a server that never answers, by speed",
       silent.url("/"),
       false,
       {},
       "too slow: under 1024 bytes/s for 0.3 s",
       0},
      {"a server that never answers, by time",
       silent.url("/"),
       false,
       {{"http_low_speed_limit", "0"}},
       "no complete answer within 1.5 s",
       0},
  };
  // A fresh world for each case keeps its log and trace free of lines from earlier cases and puts
  // its request in frame 0.
  for (const Case& c : cases) {
    auto settings = quick_limits();
    // A case's own settings win over the quick ones. With the speed limit at 0 the silent server
    // is no longer stopped for being slow, so the 1.5 s request limit has to end it.
    for (const auto& [k, v] : c.settings) settings[k] = v;
    NetWorld net(settings, 0);
    auto began = Clock::now();
    HttpDownload d = c.image ? net.http().get_image(c.url) : net.http().get_text(c.url);
    // Three virtual frames last only about 0.05 s, less than the real time some routes need. The
    // failure is still expected in frame 0, so the frame has to wait for the transfer to end.
    net.run_until_done(d, 3);
    double took = std::chrono::duration<double>(Clock::now() - began).count();
    ASSERT_TRUE(d.done()) << c.what;
    const HttpResult& r = d.result();
    EXPECT_FALSE(r.ok) << c.what;
    EXPECT_EQ(r.error, c.error) << c.what;
    // 0 means that no usable answer came back. The pictures keep 200, because their transfer
    // succeeded and only the decoding failed.
    EXPECT_EQ(r.status, c.status) << c.what;
    EXPECT_LE(r.body.size(), 100000u) << c.what << ": never more than the cap is kept";
    EXPECT_FALSE(r.image) << c.what;
    EXPECT_EQ(r.text().find("root:"), std::string::npos) << c.what << ": no local file is read";
    // Every limit here is at most 1.5 s; a route that hangs the run would take far longer.
    EXPECT_LT(took, 4.0) << c.what;
    EXPECT_TRUE(has_line(net.world().log(), "error: http: GET " + c.url + ": " + c.error)) << c.what;
    EXPECT_TRUE(has_line(net.trace(), "0 http_fail " + c.url + " " + c.error)) << c.what;
  }
}

TEST(Http, ANotFoundPageKeepsItsBodyAndStatus) {
  HostileServer server;
  NetWorld net(quick_limits(), 0);
  HttpDownload d = net.http().get_text(server.url("/missing"));
  net.run_until_done(d);
  EXPECT_EQ(d.result().status, 404);
  EXPECT_EQ(d.result().text(), "no such page");
}

TEST(Http, ARequestCompletesInTheFirstFrameAtOrAfterItsFrameStartPlusTheLatency) {
  HostileServer server;
  NetWorld net;  // 0.1 s; frames of 16667 us
  std::string url = server.url("/hello");
  net.frame();
  net.frame();
  HttpDownload d = net.http().get_text(url);  // made before frame 2, which starts at 33334 us
  // Frame n starts at n * 16667 us. Frame 7 starts at 116669 us, still short of the 133334 us at
  // which the result is due.
  for (int f = 2; f < 8; ++f) {
    net.frame();
    EXPECT_FALSE(d.done()) << "after frame " << f;
  }
  net.frame();  // frame 8 starts at 133336 us, the first at or after 133334 us
  ASSERT_TRUE(d.done());
  EXPECT_TRUE(d.result().ok) << d.result().error;
  EXPECT_EQ(d.result().status, 200);
  EXPECT_EQ(d.result().text(), "hello");
  // The last two numbers of http_done are the status and the body size: 200, and 5 bytes for
  // "hello".
  EXPECT_EQ(net.trace(),
            (std::vector<std::string>{"0 scene Empty", "2 http_get " + url, "8 http_done " + url + " 200 5"}));
}

TEST(Http, PostsJsonWithHeadersAndFollowsUpToThreeRedirects) {
  HostileServer server;
  NetWorld net(quick_limits(), 0);
  HttpDownload post = net.http().post_json(server.url("/echo"), R"({"score":12})", {{"X-Token", "abc"}});
  // Exactly at the limit of three redirects, which quick_limits() leaves at its default; the /loop
  // route covers going past it.
  HttpDownload hops = net.http().get_text(server.url("/hop/3"));
  net.run_until_done(post);
  // Both requests were made before frame 0, so this one may already be done, and then no further
  // frame runs.
  net.run_until_done(hops);
  ASSERT_TRUE(post.result().ok) << post.result().error;
  auto j = nlohmann::json::parse(post.result().text());
  EXPECT_EQ(j["method"], "POST");
  EXPECT_EQ(j["type"], "application/json");
  EXPECT_EQ(j["token"], "abc");
  EXPECT_EQ(j["body"], R"({"score":12})");
  EXPECT_EQ(hops.result().text(), "arrived") << hops.result().error;
  EXPECT_TRUE(has_line(net.trace(), "0 http_post " + server.url("/echo")));
}

TEST(Http, AnImageReachesATextureWidgetAndItsSizeShowsInTheSnapshot) {
  HostileServer server;
  NetWorld net(quick_limits(), 0);
  net.world().add_scene("Shop", R"({"objects": [{"name": "Banner", "components": [{"type": "UITexture"}]}]})");
  net.world().load("Shop");
  HttpDownload d = net.http().get_image(server.url("/picture.png"));
  net.run_until_done(d);
  ASSERT_TRUE(d.result().ok) << d.result().error;
  ASSERT_TRUE(d.result().image);
  EXPECT_EQ(d.result().image->width, 6);
  net.engine().find("Banner")->get_component<UITexture>()->set_image(d.result().image);
  // The snapshot is what an outside reader sees of the widget, so this follows the picture all the
  // way from the download to the reported fields.
  auto snap = nlohmann::json::parse(net.world().snapshot());
  EXPECT_EQ(snap["objects"][0]["components"][0]["fields"]["image_size"], nlohmann::json::parse("[6, 4]"));
}

TEST(Http, OfflineEveryRequestFailsAtOnce) {
  NetWorld net({}, 0.1, true);
  HttpDownload d = net.http().get_text("http://127.0.0.1:9/never");
  HttpDownload e = net.http().get_text(std::string(kEmbeddedOrigin) + "/v1/board");
  // Offline covers the embedded origin too, although a request to it would not leave the process.
  ASSERT_TRUE(d.done());
  ASSERT_TRUE(e.done());
  EXPECT_EQ(d.result().error, "offline");
  EXPECT_EQ(e.result().error, "offline");
  // No frame has run yet, so the "scene Empty" line, which comes with the first frame, is not in
  // front of these.
  EXPECT_EQ(net.trace()[0], "0 http_get http://127.0.0.1:9/never");
  EXPECT_EQ(net.trace()[1], "0 http_fail http://127.0.0.1:9/never offline");
}

TEST(Http, RefusesAddressesThatAreNotWebAddressesOrUnderANamedFileBase) {
  TempDir dir;
  std::ofstream(dir.file("feed.json")) << R"({"items": []})";
  std::string base = "file://" + dir.path() + "/";
  // Both settings hold a file: address, but only feed_base opens its folder to requests; files
  // under other_setting stay refused.
  NetWorld net({{"feed_base", base}, {"other_setting", "file:///etc/"}}, 0);
  HttpDownload feed = net.http().get_text(base + "feed.json");
  net.run_until_done(feed);
  EXPECT_EQ(feed.result().text(), R"({"items": []})") << feed.result().error;
  const std::string refused = "refused address: only http and https";
  // The two addresses built on base try to leave the folder, one with a plain "../" and one with
  // its percent-encoded form. With a temporary directory directly under /tmp, the first leads back
  // to the very feed.json read above and is still refused.
  struct Case {
    std::string url, error;
  } cases[] = {
      {"file:///etc/passwd", refused},
      {"file:///etc/hostname", refused},  // a file: value whose setting is no base address
      {base + "../" + dir.path().substr(5) + "/feed.json", refused},
      {base + "%2e%2e/passwd", refused},
      {"ftp://127.0.0.1/x", refused},
      {"gopher://127.0.0.1/", refused},
      {"http://127.0.0.1/a b", "refused address: empty, too long, or holding spaces or control characters"},
      {"", "refused address: empty, too long, or holding spaces or control characters"},
  };
  for (const Case& c : cases) {
    HttpDownload d = net.http().get_text(c.url);
    // Refusals are complete on return, without a frame having run.
    ASSERT_TRUE(d.done()) << c.url;
    EXPECT_EQ(d.result().error, c.error) << c.url;
  }
}

TEST(Http, TheEmbeddedOriginReachesInProcessHandlersWithTheSameDeliveryAndLimits) {
  NetWorld net({{"http_max_text_bytes", "64"}}, 0.1);
  std::vector<EmbeddedRequest> seen;
  net.http().register_embedded_handler("/v1/", [&](const EmbeddedRequest& r) {
    seen.push_back(r);
    return EmbeddedResponse{201, "made"};
  });
  // One byte over the cap of 64, and registered under a longer prefix than "/v1/", which would
  // match this path as well.
  net.http().register_embedded_handler("/v1/big", [](const EmbeddedRequest&) {
    return EmbeddedResponse{200, std::string(65, 'x')};
  });
  net.http().register_embedded_handler("/v1/broken", [](const EmbeddedRequest&) {
    return EmbeddedResponse{500, "sorry"};
  });
  std::string origin(kEmbeddedOrigin);
  HttpDownload post = net.http().post_json(origin + "/v1/scores?board=0", R"({"score":3})", {{"X-Token", "t"}});
  HttpDownload big = net.http().get_text(origin + "/v1/big");
  HttpDownload broken = net.http().get_text(origin + "/v1/broken");
  HttpDownload none = net.http().get_text(origin + "/v2/x");
  // The handler has already run when post_json returns; only the delivery waits for the latency. A
  // count of 1 also shows that the other three requests did not reach the "/v1/" handler.
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].method, "POST");
  EXPECT_EQ(seen[0].path, "/v1/scores");
  EXPECT_EQ(seen[0].query, "board=0");
  EXPECT_EQ(seen[0].body, R"({"score":3})");
  // The result is due at 100000 us. Frame 5 starts at 83335 us and frame 6 at 100002 us, so frame
  // 6 delivers it as the seventh frame run.
  EXPECT_EQ(net.run_until_done(post), 7) << "delivered like a download: frames 0 to 6";
  EXPECT_TRUE(post.result().ok);
  EXPECT_EQ(post.result().status, 201);
  EXPECT_EQ(post.result().text(), "made");
  // These three were requested in the same frame as the post and are due at the same time, so no
  // more frames are needed.
  EXPECT_EQ(big.result().error, "body larger than 64 bytes");
  EXPECT_EQ(broken.result().error, "HTTP status 500");
  EXPECT_EQ(broken.result().text(), "sorry");
  EXPECT_EQ(none.result().error, "HTTP status 404");
  EXPECT_TRUE(has_line(net.trace(), "6 http_done " + origin + "/v1/scores?board=0 201 4"));
}

TEST(Http, AHeaderOutsideVisibleAsciiFailsTheRequestBeforeAnythingIsSent) {
  HostileServer server;
  NetWorld net(quick_limits(), 0);
  int embedded = 0;
  net.http().register_embedded_handler("/v1/", [&](const EmbeddedRequest&) {
    ++embedded;
    return EmbeddedResponse{200, "{}"};
  });
  // The first six break the value and the rest the name. The third is built with an explicit
  // length, since its zero byte would otherwise end the string after "a". A space is refused in a
  // name but allowed in a value, as "Bearer abc" below shows.
  const std::vector<HttpHeader> bad = {
      {"X-Token", "a\r\nX-Injected: yes"},
      {"X-Token", "a\n"},
      {"X-Token", std::string("a\0b", 3)},
      {"X-Token", "tab\there"},
      {"X-Token", "\x7f"},
      {"X-Token", "caf\xc3\xa9"},
      {"X-Token\r\nX-Injected", "yes"},
      {"X Token", "1"},
      {"X:Token", "1"},
      {"", "1"},
  };
  for (const HttpHeader& h : bad) {
    SCOPED_TRACE(::testing::PrintToString(h.name + ": " + h.value));
    for (const std::string& url : {server.url("/echo"), std::string(kEmbeddedOrigin) + "/v1/x"}) {
      // The good header comes first, so a check that stopped after the first one would let the bad
      // one through.
      HttpDownload post = net.http().post_json(url, "{}", {{"X-Fine", "Bearer abc"}, h});
      ASSERT_TRUE(post.done()) << "refused at once";
      EXPECT_EQ(post.result().error, "refused header: a name or value holding bytes outside visible ASCII");
      EXPECT_EQ(post.result().status, 0);
    }
  }
  // Gives a request that was sent by mistake a frame in which to show up before the counters are
  // read.
  net.frame();
  EXPECT_EQ(server.echoes, 0);
  EXPECT_EQ(embedded, 0);
  // The log names neither the header's value nor its bytes.
  for (const std::string& line : net.world().log()) EXPECT_EQ(line.find("Injected"), std::string::npos) << line;
}

// Holds a download in a routine, as a component would.
class Fetcher : public Component {
 public:
  std::string url;
  // Static, so that the test can read it after the component is gone; it must be reset before each
  // use.
  static inline bool finished = false;
  void start() override { start_routine(fetch()); }
  // The handle lives in the routine's own frame, so destroying the routine destroys the handle and
  // cancels the download. That frame also keeps d alive for the waiting lambda, which captures it
  // by reference.
  Routine fetch() {
    HttpDownload d = engine().service<Http>()->get_text(url);
    co_await wait_until([&] { return d.done(); });
    finished = true;
  }
  // Makes url a field that scene data can fill in, which is how the test passes the server's
  // address.
  static void describe(Describe<Fetcher>& d) { d.field("url", &Fetcher::url); }
};
FLICK_COMPONENT(Fetcher)

TEST(Http, ADownloadWhoseHandleGoesIsCancelledAndItsResultDropped) {
  HostileServer server;
  NetWorld net(quick_limits(), 0.05);
  // Dropped while the transfer runs.
  { HttpDownload d = net.http().get_text(server.url("/drip")); }
  EXPECT_EQ(net.http().pending(), 0u);
  // Dropped after its result was handed to the engine, before the frame that delivers it.
  auto d = std::make_unique<HttpDownload>(net.http().get_text(server.url("/hello")));
  // With a latency of 0.05 s the result is due at 50000 us. Frames 0 to 2 start before that and
  // frame 3 starts at 50001 us, so the before_frame call below is the one that hands it over.
  for (int i = 0; i < 3; ++i) net.frame();
  net.http().before_frame(net.engine().frame_start_micros());
  d.reset();
  // Runs the frame directly and not through net.frame(), because before_frame has already been
  // called for it.
  net.world().run_frames(1);
  // Ended with the routine that waits for it: its object is destroyed mid-transfer.
  Fetcher::finished = false;
  net.world().add_scene("Fetch", R"({"objects": [{"name": "F", "components": [{"type": "Fetcher", "url": ")" +
                                     server.url("/drip") + R"("}]}]})");
  net.world().load("Fetch");
  // This frame starts the component, and with it the routine that makes the request.
  net.frame();
  EXPECT_EQ(net.http().pending(), 1u);
  net.engine().destroy(net.engine().find("F"));
  // destroy() takes effect within a frame, so the handle is gone only after this one has run.
  net.frame();
  EXPECT_EQ(net.http().pending(), 0u);
  // About 0.5 s of virtual time, ten times the latency, so a result that had not been dropped
  // would be delivered by now.
  for (int i = 0; i < 30; ++i) net.frame();
  EXPECT_FALSE(Fetcher::finished);
  // The trace covers all three downloads: a cancelled one leaves its http_get line but reports
  // neither success nor failure.
  for (const std::string& line : net.trace()) {
    EXPECT_EQ(line.find("http_done"), std::string::npos) << line;
    EXPECT_EQ(line.find("http_fail"), std::string::npos) << line;
  }
}

// Lists the files mapped into this very process, so it tells whether the module is loaded here,
// not in a child process.
bool maps_curl() {
  std::string maps = read_text_file("/proc/self/maps");
  return maps.find("libflick_curl.so") != std::string::npos;
}

TEST(Http, TheHttpClientIsLoadedOnlyByARunThatDownloads) {
  // A headless run that downloads nothing never opens the module.
  ProcessResult r = run_process("LD_DEBUG=files " FLICKGAME_BINARY " --headless --assets " FLICK_TEST_DATA_DIR
                                "/plain --scene Empty --prefs :memory: --frames 3");
  // The check runs in a process of its own, because earlier tests may already have loaded the
  // module into this one.
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_NE(r.output.find("libsqlite3"), std::string::npos) << "LD_DEBUG lists the libraries it maps";
  EXPECT_EQ(r.output.find("libcurl"), std::string::npos);
  EXPECT_EQ(r.output.find("libflick_curl"), std::string::npos);
  // A request that leaves the process loads it.
  HostileServer server;
  NetWorld net(quick_limits(), 0);
  HttpDownload d = net.http().get_text(server.url("/hello"));
  net.run_until_done(d);
  EXPECT_TRUE(d.result().ok) << d.result().error;
  EXPECT_TRUE(maps_curl());
}

// The values were checked when the settings loaded (tests/platform/core/settings_test.cpp): the
// limits take them as they are, and keep their defaults where no setting is given.
TEST(Http, LimitsComeFromTheirSettingsAndUnsetOnesKeepTheirDefaults) {
  NetWorld net({{"http_max_redirects", "5"}, {"http_low_speed_time", "0.25"}, {"http_max_text_bytes", "2048"}}, 0.1);
  // Not among the settings given above, so this is the built-in default.
  EXPECT_EQ(net.http().limits().request_seconds, 15);
  EXPECT_EQ(net.http().limits().max_redirects, 5);
  EXPECT_EQ(net.http().limits().low_speed_seconds, 0.25);
  EXPECT_EQ(net.http().limits().max_text_bytes, 2048u);
  // An empty log shows that neither the given values nor the missing ones caused a complaint.
  EXPECT_TRUE(net.world().log().empty()) << ::testing::PrintToString(net.world().log());
}

}  // namespace
}  // namespace flick::testing
