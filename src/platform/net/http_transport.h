// http_transport.h — what the HTTP layer (platform/net/http.h) asks of the library that moves the
// bytes: start a transfer with its limits, cancel one, and move every transfer on, waiting at most
// a given time for the network. The libcurl backend (src/backends/curl/) implements it as a module
// opened on the first download, so a run that downloads nothing maps no HTTP library.
//
// Everything here is defined in this header, so that the module needs no symbol of the game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace flick {

struct HttpHeader {
  std::string name;
  std::string value;
};

// One transfer, with the limits it must stay within.
struct HttpTransfer {
  std::uint64_t id = 0;
  std::string method = "GET";  // "GET" or "POST"
  std::string url;
  std::vector<HttpHeader> headers;
  std::string body;                // sent with POST
  std::size_t max_body_bytes = 0;  // received body, after decompression
  bool allow_file = false;         // the address is a file: address under a base the settings name
  double connect_seconds = 5;      // to make the connection
  double request_seconds = 15;     // for the whole transfer
  double low_speed_bytes_per_second = 1024;
  double low_speed_seconds = 5;  // slower than the above for this long ends the transfer
  int max_redirects = 3;         // each to http or https only; a POST follows none
};

// How a transfer ended. `transferred` says an answer arrived whole (with any status); otherwise
// `error` says why not.
struct HttpOutcome {
  std::uint64_t id = 0;
  bool transferred = false;
  int status = 0;
  std::vector<std::uint8_t> body;
  std::string error;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  virtual void start(HttpTransfer transfer) = 0;
  // Ends a transfer at once; nothing is reported for it.
  virtual void cancel(std::uint64_t id) = 0;
  // Moves every transfer on, waiting at most `wait_ms` for network activity (0: not at all), and
  // returns the transfers that ended.
  virtual std::vector<HttpOutcome> pump(int wait_ms) = 0;
  // Transfers started and not yet returned by pump or cancelled.
  virtual std::size_t active() const = 0;
};

// The module's entry point: extern "C" HttpTransport* flick_make_http_transport(int abi);
// nullptr when `abi` is not the version the module was built with.
inline constexpr int kHttpTransportAbi = 1;
inline constexpr const char* kHttpTransportEntry = "flick_make_http_transport";

}  // namespace flick
