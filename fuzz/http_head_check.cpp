/*
 * Feeds the same bytes to the request-head reader in two ways and demands one outcome.
 * check_http_head walks the input request by request: read_head makes a Reading from the whole
 * rest and another from growing prefixes, the two are compared, and check_head then judges the
 * agreed head against the raw bytes. The first broken rule comes back as text. Each reading uses a
 * new reader, so only the position in the input carries over.
 */
#include "http_head_check.h"

#include <algorithm>

#include "services/http_request_head.h"

namespace flick::fuzz {

namespace {

using services::RequestHead;
using services::RequestHeadReader;

// Both the reader and check_head use this cap, so a head announcing 4097 body bytes must already
// have been refused by the reader.
constexpr std::size_t kMaxBody = 4096;

struct Reading {
  RequestHeadReader::State state = RequestHeadReader::State::kIncomplete;
  RequestHead head;
  int status = 0;
};

// One head from the start of BYTES, fed whole (PIECE 0) or PIECE bytes at a time.
Reading read_head(std::string_view bytes, std::size_t piece) {
  RequestHeadReader reader(kMaxBody);
  Reading r;
  std::size_t fed = piece == 0 ? bytes.size() : std::min(piece, bytes.size());
  for (;;) {
    // Each call passes the whole prefix again, not just the new bytes: with 12 bytes and a piece
    // of 5, the lengths are 5, 10 and 12.
    r.state = reader.feed(bytes.substr(0, fed));
    if (r.state != RequestHeadReader::State::kIncomplete || fed == bytes.size()) break;
    fed = std::min(fed + piece, bytes.size());
  }
  r.head = reader.head();
  r.status = reader.error().status;
  return r;
}

// The explicit length 3 keeps the NUL in the set; without it the view would stop before it.
bool has_break(const std::string& s) { return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos; }

std::string check_head(const RequestHead& h, std::string_view bytes) {
  // The size tests come first: below 4 the subtraction would wrap, and substr throws when its
  // start lies past the end.
  if (h.size < 4 || h.size > bytes.size() || bytes.substr(h.size - 4, 4) != "\r\n\r\n")
    return "a head that does not end in an empty line";
  if (h.target.empty() || h.target.front() != '/') return "a target that is not a path";
  for (char c : h.target)
    if (c < 0x21 || c > 0x7e) return "a target byte that is not visible ASCII";
  const std::string& m = h.method;
  bool no_body = m == "GET" || m == "HEAD" || m == "DELETE" || m == "OPTIONS";
  if (!no_body && m != "POST" && m != "PUT" && m != "PATCH") return "the method " + m + " was accepted";
  if (no_body && h.content_length != 0) return m + " with a body was accepted";
  if (h.content_length > kMaxBody) return "a body above the cap was accepted";
  int lengths = 0;
  for (const auto& [name, value] : h.headers) {
    if (name.empty() || has_break(name) || has_break(value)) return "a header with CR, LF or NUL";
    if (services::same_token(name, "transfer-encoding")) return "Transfer-Encoding was accepted";
    if (services::same_token(name, "content-encoding")) return "Content-Encoding was accepted";
    if (services::same_token(name, "content-length")) ++lengths;
  }
  if (lengths > 1) return "two Content-Lengths were accepted";
  if (!no_body && lengths == 0) return m + " without Content-Length was accepted";
  return "";
}

}  // namespace

std::string check_http_head(std::string_view input) {
  if (input.empty()) return "";
  // Byte 0 gives 1, 31 gives 32 and 32 gives 1 again. The result is never 0, which read_head takes
  // to mean whole.
  std::size_t piece = static_cast<unsigned char>(input[0]) % 32 + 1;
  std::string_view bytes = input.substr(1);
  for (int n = 0; n < 8 && !bytes.empty(); ++n) {
    Reading whole = read_head(bytes, 0), pieces = read_head(bytes, piece);
    if (whole.state != pieces.state) return "read whole and in pieces of " + std::to_string(piece) + ", they differ";
    if (whole.state == RequestHeadReader::State::kIncomplete) return "";
    if (whole.state == RequestHeadReader::State::kError) {
      if (whole.status != pieces.status) return "the two readings end in different errors";
      for (int allowed : {400, 411, 413, 414, 415, 417, 431, 501, 505})
        if (whole.status == allowed) return "";
      return "an undocumented status " + std::to_string(whole.status);
    }
    const RequestHead &a = whole.head, &b = pieces.head;
    if (a.method != b.method || a.target != b.target || a.headers != b.headers || a.size != b.size ||
        a.content_length != b.content_length || a.keep_alive != b.keep_alive || a.expect_continue != b.expect_continue)
      return "the two readings found different heads";
    if (std::string problem = check_head(a, bytes); !problem.empty()) return problem;
    // The next request starts after this one's body.
    std::size_t next = a.size + a.content_length;
    // check_head has bounded both parts of the sum by now, so it cannot wrap. A body cut short by
    // the end of the input ends the walk without a failure.
    if (next > bytes.size()) return "";
    bytes.remove_prefix(next);
  }
  return "";
}

}  // namespace flick::fuzz
