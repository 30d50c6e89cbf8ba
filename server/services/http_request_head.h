// http_request_head.h — the strict reader of an HTTP/1.x request head, and the body rules the server applies
// before it reads a single byte of a body.
//
// The head is the request line and the header fields, each ended by CRLF, then an empty line. Whatever is
// ambiguous is refused rather than guessed, so that no proxy in front of the server can read a request's end
// differently from it:
//   - a bare LF or a bare CR, a space before a field's colon, a folded (continued) field line, a control
//     character in a value, a request line that is not exactly METHOD SP /TARGET SP HTTP/1.x: 400;
//   - a request line above kMaxRequestLine bytes: 414; more than kMaxHeaderFields fields or above
//     kMaxHeaderBytes of them: 431 (both found as the bytes arrive, not at the head's end);
//   - Transfer-Encoding on a request, whatever its value: 400 (bodies are framed by Content-Length only);
//   - Content-Length other than exactly one field of 1 to 18 digits: 400; Content-Encoding of any kind: 415;
//   - POST, PUT and PATCH without Content-Length: 411; above the body cap: 413; GET, HEAD, DELETE and OPTIONS
//     with a body: 400; another method: 501; an HTTP/1.1 request without exactly one Host: 400;
//   - Expect other than 100-continue: 417; an HTTP version other than 1.0 and 1.1: 505.
// Empty lines before the request line are skipped, as the protocol asks a server to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "services/dispatcher.h"

namespace flick::services {

struct RequestHead {
  std::string method;
  std::string target;  // origin form: "/path?query"
  HeaderList headers;  // in arrival order, values without surrounding spaces
  std::uint64_t content_length = 0;
  bool keep_alive = true;        // false: the client asked to close (or spoke HTTP/1.0 without keep-alive)
  bool expect_continue = false;  // "Expect: 100-continue": the client waits for a 100 before its body
  std::size_t size = 0;          // bytes of the head, the final empty line included
};

struct HeadError {
  int status = 0;  // 0: no error
  std::string message;
};

// Reads a head from bytes as they arrive. feed() is given the whole buffer so far each time (it keeps its place).
class RequestHeadReader {
 public:
  static constexpr std::size_t kMaxRequestLine = 8192;
  static constexpr std::size_t kMaxHeaderBytes = 8192;
  static constexpr std::size_t kMaxHeaderFields = 64;

  enum class State { kIncomplete, kComplete, kError };

  explicit RequestHeadReader(std::size_t max_body) : max_body_(max_body) {}

  // Scans the new bytes of BUFFER; on kComplete head() holds the request, on kError error() says why.
  State feed(std::string_view buffer);
  // Forgets the last head, for the next request of the connection (whose bytes start at BUFFER's start).
  void reset();
  // True once any byte of a request (other than the empty lines before it) has arrived.
  bool started() const { return request_start_ != std::string_view::npos; }

  const RequestHead& head() const { return head_; }
  RequestHead& head() { return head_; }
  const HeadError& error() const { return error_; }

 private:
  State fail(int status, std::string message);
  State parse(std::string_view head);

  std::size_t max_body_;
  std::size_t scanned_ = 0;                             // bytes of the buffer already looked at
  std::size_t request_start_ = std::string_view::npos;  // where the request line begins
  std::size_t line_start_ = 0;
  std::size_t lines_ = 0;  // complete lines of the request, the request line included
  std::size_t header_bytes_ = 0;
  RequestHead head_;
  HeadError error_;
};

// The ASCII case-insensitive equality of two header names or tokens.
bool same_token(std::string_view a, std::string_view b);

}  // namespace flick::services
