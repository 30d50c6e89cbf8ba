// http.h — downloads: text, bytes and images by GET, and JSON by POST, each returning a handle
// whose result (success, HTTP status, body bytes, error text, the decoded image) is there once
// `done()`. Game code reaches it as engine.service<Http>().
//
//   HttpDownload d = http.get_text(url);
//   co_await wait_until([&] { return d.done(); });
//   if (d.result().ok) use(d.result().text()); else log(d.result().error);
//
// Dropping the last copy of a pending handle cancels the transfer; its result is dropped.
//
// Delivery. Results are delivered in a frame's platform-event phase. With a latency (the virtual
// clock of headless runs: --net-latency, 0.1 s by default) a request made during frame F
// completes in the first frame that starts at or after F's start + the latency; before that frame
// the loop waits for the transfer to end (or to fail by its limits), so the same input gives the
// same frames on any machine. Without one (the real clock) a result comes in the frame after its
// transfer ends. Offline, every request fails at once with the error "offline". Requests are
// traced "http_get URL" (or "http_post URL") when made and "http_done URL STATUS BYTES" or
// "http_fail URL ERROR" when they complete; a failure also writes one error line.
//
// Limits, each a setting (HttpLimits::from_settings): connection and whole-request time, a
// lowest speed, the body's size (text or image, counted after decompression), at most so many
// redirects (a POST follows none: its status is the answer, so its body goes only where it was
// sent). A header is a name of visible ASCII and a value of visible ASCII and spaces; a request
// with any other header fails at once. Only http and https addresses are fetched, and file: addresses only under a base
// address that a setting ending in "_base" names with the file: scheme. A status outside 200-299
// is a failure whose error holds the status. An image is decoded by the platform's ImageDecoder
// (PNG or JPEG by their signature, at most 4096 x 4096).
//
// The embedded origin (kEmbeddedOrigin): requests there reach no library and no socket; they go
// to the handler registered in-process for the longest matching path prefix, with the same
// result, limits, delivery and trace events.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/url_reference.h"
#include "platform/net/http_transport.h"

namespace flick {

class Engine;
class Log;
class Settings;
struct Image;

struct HttpLimits {
  double connect_seconds = 5;
  double request_seconds = 15;
  double low_speed_bytes_per_second = 1024;
  double low_speed_seconds = 5;
  std::size_t max_text_bytes = 1u << 20;
  std::size_t max_image_bytes = 8u << 20;
  int max_redirects = 3;
  std::vector<std::string> file_bases;  // file: base addresses that settings name

  // Reads the limits from the settings "http_connect_timeout", "http_request_timeout",
  // "http_low_speed_limit" (bytes per second), "http_low_speed_time", "http_max_text_bytes",
  // "http_max_image_bytes", "http_max_redirects", and the file: bases from every "*_base"
  // setting; a limit no setting gives keeps its default. The settings checked the values when
  // they loaded (platform/core/settings.h).
  static HttpLimits from_settings(const Settings& settings);
};

struct HttpResult {
  bool ok = false;
  int status = 0;  // 0 when no answer arrived
  std::vector<std::uint8_t> body;
  std::string error;                   // empty when ok
  std::shared_ptr<const Image> image;  // get_image, when ok
  std::string text() const { return std::string(body.begin(), body.end()); }
};

class HttpDownload {
 public:
  HttpDownload() = default;
  bool done() const;
  // The result; meaningful once done().
  const HttpResult& result() const;
  explicit operator bool() const { return state_ != nullptr; }

  struct State;  // shared with the HTTP layer, which makes every handle
  explicit HttpDownload(std::shared_ptr<State> state) : state_(std::move(state)) {}

 private:
  std::shared_ptr<State> state_;
};

// A request as an embedded handler sees it.
struct EmbeddedRequest {
  std::string method;  // "GET" or "POST"
  std::string url;     // the whole address
  std::string path;    // after the origin, from "/", without the query
  std::string query;   // after "?", or empty
  std::vector<HttpHeader> headers;
  std::string body;
};

struct EmbeddedResponse {
  int status = 200;
  std::string body;
};

using EmbeddedHandler = std::function<EmbeddedResponse(const EmbeddedRequest&)>;

class Http {
 public:
  // `latency_seconds` < 0: results are delivered as transfers end (the real clock).
  Http(Engine& engine, HttpLimits limits, double latency_seconds, bool offline);
  ~Http();
  Http(const Http&) = delete;
  Http& operator=(const Http&) = delete;

  // `headers` go with the request (an Authorization header, say).
  HttpDownload get_text(std::string url, std::vector<HttpHeader> headers = {});
  HttpDownload get_bytes(std::string url);  // capped as an image
  HttpDownload get_image(std::string url);
  HttpDownload post_json(std::string url, std::string json, std::vector<HttpHeader> headers = {});

  // Requests to kEmbeddedOrigin whose path begins with `path_prefix` ("/v1/") go to `handler`,
  // called on the main thread when the request is made. A handler registered again for the same
  // prefix replaces the one before (a test's stand-in for the run's own service).
  void register_embedded_handler(std::string path_prefix, EmbeddedHandler handler);

  // The loop calls this before each frame, with that frame's start: it moves transfers on and
  // hands the results due in that frame to the engine. With a latency it waits here for every
  // transfer due in that frame.
  void before_frame(std::int64_t frame_start_micros);

  // Requests made and not yet delivered.
  std::size_t pending() const;
  const HttpLimits& limits() const;

  struct Core;

 private:
  std::shared_ptr<Core> core_;
};

}  // namespace flick
