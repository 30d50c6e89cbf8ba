/*
 * Turns a connection's buffered bytes into a RequestHead in two passes. feed() walks the new
 * bytes, checks line ends and sizes, and at the empty line hands the whole head to parse(), which
 * checks syntax, then framing, then the method and body rules. Failures in either pass go through
 * fail(), which fills error_ and returns kError, while head_ keeps what was set by then. Offsets
 * count from the buffer's start, so between calls the caller may append bytes but not drop them,
 * and calls reset() once a finished request has been removed.
 */
#include "services/http_request_head.h"

#include <vector>

namespace flick::services {

namespace {

bool is_tchar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  for (char s : std::string_view("!#$%&'*+-.^_`|~"))
    if (c == s) return true;
  return false;
}

// Neither a space nor a colon is a tchar, so the name taken from "Host : a" fails here, as does
// the empty name of ": a".
bool is_token(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s)
    if (!is_tchar(c)) return false;
  return true;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Calls F on each comma-separated element of a list value, trimmed, empty ones skipped.
template <typename F>
void each_element(std::string_view value, F f) {
  while (!value.empty()) {
    std::size_t comma = value.find(',');
    // Without a comma the count is npos, so substr takes the rest. "close, , x" yields "close" and
    // "x".
    std::string_view element = trim(value.substr(0, comma));
    if (!element.empty()) f(element);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
}

}  // namespace

bool same_token(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// max_body_ and nothing else survives. An npos request_start_ makes started() false and lets
// feed() skip empty lines again.
void RequestHeadReader::reset() {
  scanned_ = 0;
  request_start_ = std::string_view::npos;
  line_start_ = 0;
  lines_ = 0;
  header_bytes_ = 0;
  head_ = RequestHead{};
  error_ = HeadError{};
}

RequestHeadReader::State RequestHeadReader::fail(int status, std::string message) {
  error_ = HeadError{status, std::move(message)};
  return State::kError;
}

RequestHeadReader::State RequestHeadReader::feed(std::string_view buffer) {
  std::size_t i = scanned_;
  for (; i < buffer.size(); ++i) {
    char c = buffer[i];
    if (request_start_ == std::string_view::npos) {
      // Empty lines before the request line.
      if (c == '\r') {
        // scanned_ stays on this CR, so the next feed() sees it again together with its LF.
        if (i + 1 == buffer.size()) break;  // its LF has not come yet
        if (buffer[i + 1] != '\n') return fail(400, "a bare CR in the request head");
        ++i;
        // The limit keeps a client from sending empty lines without end, since no request line
        // would ever start to be measured.
        if (i + 1 > kMaxHeaderBytes) return fail(400, "too many empty lines before the request");
        continue;
      }
      if (c == '\n') return fail(400, "a line of the request head ends in a bare LF");
      request_start_ = i;
      line_start_ = i;
    }
    if (c != '\n') {
      // Sizes are checked byte by byte, so that the first byte too many decides however the bytes were cut.
      std::size_t partial = i + 1 - line_start_;  // of this line so far, a CR at its end included
      // The one extra byte is the CR: a line of exactly 8192 bytes reaches 8193 here and passes,
      // and one more byte fails.
      if (lines_ == 0 && partial > kMaxRequestLine + 1) return fail(414, "the request line is longer than 8192 bytes");
      // With header_bytes_ already at 8192, the CR of the final empty line makes 8193, which must
      // still pass.
      if (lines_ > 0 && header_bytes_ + partial > kMaxHeaderBytes + 1)
        return fail(431, "the header fields are larger than 8192 bytes");
      continue;
    }
    if (i == line_start_ || buffer[i - 1] != '\r') return fail(400, "a line of the request head ends in a bare LF");
    std::size_t length = i - 1 - line_start_;
    if (lines_ == 0) {
      if (length > kMaxRequestLine) return fail(414, "the request line is longer than 8192 bytes");
    } else if (length == 0) {
      scanned_ = i + 1;
      // Counted from the buffer's start, skipped empty lines included, so the body begins at this
      // offset.
      head_.size = i + 1;
      return parse(buffer.substr(request_start_, i + 1 - request_start_));
    } else {
      header_bytes_ += length + 2;
      if (header_bytes_ > kMaxHeaderBytes) return fail(431, "the header fields are larger than 8192 bytes");
      // lines_ still counts just the lines before this one, request line included: it is 64 at the
      // 64th field, which passes, and 65 at the next.
      if (lines_ > kMaxHeaderFields) return fail(431, "more than 64 header fields");
    }
    ++lines_;
    line_start_ = i + 1;
  }
  scanned_ = i;
  return State::kIncomplete;
}

// The views in lines point into the caller's buffer, which may move as it grows, so what outlives
// this call is copied into head_.
RequestHeadReader::State RequestHeadReader::parse(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find("\r\n");  // every line ends so: feed() checked each LF
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  lines.pop_back();  // the empty line that ends the head

  // METHOD SP TARGET SP VERSION, single spaces.
  std::string_view line = lines.front();
  std::size_t sp1 = line.find(' ');
  std::size_t sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos)
    return fail(400, "the request line must be METHOD TARGET HTTP/1.1");
  std::string_view method = line.substr(0, sp1);
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string_view version = line.substr(sp2 + 1);
  if (!is_token(method)) return fail(400, "the method is not a token");
  if (target.empty() || target.front() != '/') return fail(400, "the request target must be a path");
  // Bytes from 0x80 up are refused whether char is signed (negative, below 0x21) or unsigned
  // (above 0x7e).
  for (char c : target)
    if (c < 0x21 || c > 0x7e) return fail(400, "the request target holds a byte that is not visible ASCII");
  bool http10 = version == "HTTP/1.0";
  if (!http10 && version != "HTTP/1.1") {
    // "HTTP/2.0" has the right shape and gets 505, while "HTTP/2" gets 400.
    bool shaped = version.size() == 8 && version.substr(0, 5) == "HTTP/" && version[5] >= '0' && version[5] <= '9' &&
                  version[6] == '.' && version[7] >= '0' && version[7] <= '9';
    return shaped ? fail(505, "only HTTP/1.0 and HTTP/1.1 are spoken") : fail(400, "the HTTP version is malformed");
  }
  // Set before the fields are read, so that a later refusal can still be logged with its method
  // and target. Earlier failures leave the method empty.
  head_.method = std::string(method);
  head_.target = std::string(target);
  head_.keep_alive = !http10;

  int hosts = 0, lengths = 0;
  bool transfer_encoding = false, content_encoding = false, bad_expect = false;
  std::string_view length_text;
  for (std::size_t n = 1; n < lines.size(); ++n) {
    std::string_view field = lines[n];
    // front() is valid because feed() ends the head at the first empty line, so no field line is
    // empty.
    if (field.front() == ' ' || field.front() == '\t') return fail(400, "a folded header line");
    std::size_t colon = field.find(':');
    if (colon == std::string_view::npos) return fail(400, "a header line without a colon");
    std::string_view name = field.substr(0, colon);
    if (!is_token(name)) return fail(400, "a header name that is not a token (or a space before its colon)");
    std::string_view value = trim(field.substr(colon + 1));
    for (char c : value) {
      // As a signed char, a byte of 0x80 or more would be negative and count as a control
      // character; unsigned, it passes.
      auto u = static_cast<unsigned char>(c);
      if ((u < 0x20 && c != '\t') || u == 0x7f) return fail(400, "a control character in a header value");
    }
    if (same_token(name, "host")) {
      ++hosts;
    } else if (same_token(name, "content-length")) {
      ++lengths;
      length_text = value;
    } else if (same_token(name, "transfer-encoding")) {
      transfer_encoding = true;
    } else if (same_token(name, "content-encoding")) {
      content_encoding = true;
    } else if (same_token(name, "connection")) {
      each_element(value, [&](std::string_view option) {
        // On HTTP/1.1 a "close" is final, since "keep-alive" has an effect on HTTP/1.0 alone,
        // where the default is to close.
        if (same_token(option, "close")) head_.keep_alive = false;
        if (same_token(option, "keep-alive") && http10) head_.keep_alive = true;
      });
    } else if (same_token(name, "expect")) {
      if (same_token(value, "100-continue"))
        head_.expect_continue = true;
      else
        bad_expect = true;
    }
    head_.headers.emplace_back(std::string(name), std::string(value));
  }

  // Framing first: with any doubt about where the body ends, nothing else is worth reading.
  if (transfer_encoding) return fail(400, "Transfer-Encoding is not accepted on requests: send Content-Length");
  if (lengths > 1) return fail(400, "more than one Content-Length");
  if (lengths == 1) {
    // Eighteen digits stay below 10^18, so the sum below cannot overflow 64 bits. The digit check
    // also refuses signs and lists such as "5, 5".
    if (length_text.empty() || length_text.size() > 18) return fail(400, "Content-Length must be 1 to 18 digits");
    std::uint64_t n = 0;
    for (char c : length_text) {
      if (c < '0' || c > '9') return fail(400, "Content-Length must be 1 to 18 digits");
      n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    head_.content_length = n;
  }
  // HTTP/1.0 may leave Host out, but two are refused in either version.
  if (hosts > 1 || (!http10 && hosts == 0)) return fail(400, "an HTTP/1.1 request needs exactly one Host");

  const std::string& m = head_.method;
  bool takes_body = m == "POST" || m == "PUT" || m == "PATCH";
  bool no_body = m == "GET" || m == "HEAD" || m == "DELETE" || m == "OPTIONS";
  if (!takes_body && !no_body) return fail(501, "the method " + m + " is not served");
  if (takes_body && lengths == 0) return fail(411, m + " needs a Content-Length");
  // "Content-Length: 0" passes on these methods, as it announces no body.
  if (no_body && head_.content_length > 0) return fail(400, m + " takes no body");
  // A body of exactly max_body_ bytes is accepted. The refusal rests on the announced length,
  // before the body has to arrive.
  if (head_.content_length > max_body_)
    return fail(413, "the body is larger than " + std::to_string(max_body_) + " bytes");
  if (content_encoding) return fail(415, "Content-Encoding is not accepted: send the body as it is");
  if (bad_expect) return fail(417, "only Expect: 100-continue is understood");
  return State::kComplete;
}

}  // namespace flick::services
