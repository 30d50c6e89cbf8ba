/*
 * Runs downloads and hands over their results at frame boundaries. A request is traced and
 * checked, then answered by an in-process handler or started on a transport loaded at first need,
 * and waits in a table of pending entries. before_frame collects ended transfers and posts their
 * completion to the engine, which writes the result into the state behind the caller's handle. A
 * refused request skips the table and is already done when its handle is returned. Entries refer
 * to that state weakly, so letting go of the handle cancels the request.
 */
#include "platform/net/http.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "platform/core/log.h"
#include "platform/core/settings.h"
#include "platform/media/image.h"
#include "platform/media/image_decode.h"
#include "platform/runtime/engine.h"
#include "platform/system/module.h"

namespace flick {

namespace {

// Decides two things: which size cap applies (images and bytes share one, text and JSON the other)
// and whether the body is decoded as a picture.
enum class Kind { kText, kBytes, kImage, kJson };

bool starts_with_nocase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
      return false;
  return true;
}

bool has_space_or_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    // The cast matters where char is signed: a byte such as 0x80 would be negative there and count
    // as a control character. Bytes above 0x7f pass this test.
    return c <= 0x20 || c == 0x7f;
  });
}

// A header goes out as "Name: value" on one line: a name of visible ASCII without a colon, a
// value of visible ASCII and spaces. Anything else (a CR LF that starts a header of its own, a
// NUL, bytes above 0x7e) is refused before the request is made.
bool header_usable(const HttpHeader& h) {
  // Works for signed and unsigned char: bytes above 0x7f are either negative or too large, and
  // fail both ways.
  auto visible = [](char ch) { return ch > 0x20 && ch < 0x7f; };
  if (h.name.empty() || !std::all_of(h.name.begin(), h.name.end(), [&](char c) { return visible(c) && c != ':'; }))
    return false;
  return std::all_of(h.value.begin(), h.value.end(), [&](char c) { return visible(c) || c == ' '; });
}

// A file: address lies under a base when it begins with it at a folder boundary and its rest
// cannot climb out of it or name the same place in another spelling.
bool under_file_base(std::string_view url, const std::string& base) {
  if (!starts_with_nocase(url, base)) return false;
  std::string_view rest = url.substr(base.size());
  // The folder boundary: with a base ending in "/data", "/data/x" goes on to the next test, while
  // "/database" is refused because its rest starts with "b".
  if (!base.empty() && base.back() != '/' && !rest.empty() && rest.front() != '/') return false;
  return rest.find("..") == std::string_view::npos && rest.find_first_of("%?#\\") == std::string_view::npos;
}

bool is_embedded(std::string_view url) {
  if (!starts_with_nocase(url, kEmbeddedOrigin)) return false;
  // The origin must end here or be followed by a path or query; otherwise a longer host name that
  // merely begins with the same text would be taken for the embedded one.
  return url.size() == kEmbeddedOrigin.size() || url[kEmbeddedOrigin.size()] == '/' ||
         url[kEmbeddedOrigin.size()] == '?';
}

}  // namespace

// Each limit keeps its built-in default as the fallback passed to the settings lookup.
HttpLimits HttpLimits::from_settings(const Settings& settings) {
  HttpLimits l;
  l.connect_seconds = settings.number("http_connect_timeout", l.connect_seconds);
  l.request_seconds = settings.number("http_request_timeout", l.request_seconds);
  l.low_speed_bytes_per_second = settings.number("http_low_speed_limit", l.low_speed_bytes_per_second);
  l.low_speed_seconds = settings.number("http_low_speed_time", l.low_speed_seconds);
  l.max_text_bytes = static_cast<std::size_t>(settings.number("http_max_text_bytes", double(l.max_text_bytes)));
  l.max_image_bytes = static_cast<std::size_t>(settings.number("http_max_image_bytes", double(l.max_image_bytes)));
  l.max_redirects = static_cast<int>(settings.number("http_max_redirects", l.max_redirects));
  for (const auto& [name, value] : settings.values()) {
    // The length test comes first because size() - 5 would wrap around for a shorter name, and
    // compare would throw. Only settings whose value is itself a file: address open a folder to
    // downloads.
    bool base = name.size() >= 5 && name.compare(name.size() - 5, 5, "_base") == 0;
    if (base && starts_with_nocase(value, "file:")) l.file_bases.push_back(value);
  }
  return l;
}

// ---------------------------------------------------------------------------------------------
// Handles

struct HttpDownload::State {
  bool done = false;
  HttpResult result;
  std::weak_ptr<Http::Core> core;
  std::uint64_t id = 0;
  ~State();
};

// True after a failure as well as a success; a handle without a state is never done.
bool HttpDownload::done() const { return state_ && state_->done; }

// A handle without a state yields a shared empty result, so the reference is valid either way.
// Before done() is true the state's result is still the default one.
const HttpResult& HttpDownload::result() const {
  static const HttpResult kNone;
  return state_ ? state_->result : kNone;
}

// ---------------------------------------------------------------------------------------------
// The layer

struct Http::Core {
  // One request between make_request and its completion. `ended` means the outcome is known, not
  // that the caller has seen it: delivery also waits for before_frame, and on the virtual clock
  // for due_us.
  struct Pending {
    std::uint64_t id = 0;
    std::weak_ptr<HttpDownload::State> state;
    std::string method, url;
    Kind kind = Kind::kText;
    std::int64_t due_us = 0;
    bool ended = false;
    HttpOutcome outcome;
  };

  // A negative latency selects the real clock, where a request is delivered once it has ended.
  // Zero or more selects the virtual clock with that delay: 0.25 becomes 250000 microseconds.
  Core(Engine& e, HttpLimits l, double latency, bool off)
      : engine(e),
        limits(std::move(l)),
        real_clock(latency < 0),
        latency_us(latency < 0 ? 0 : std::llround(latency * 1e6)),
        offline(off) {}

  Engine& engine;
  HttpLimits limits;
  bool real_clock;
  std::int64_t latency_us;
  bool offline;
  std::vector<std::pair<std::string, EmbeddedHandler>> handlers;
  // Ordered by id, and ids only grow, so requests due in the same frame are handed over in the
  // order they were made.
  std::map<std::uint64_t, std::shared_ptr<Pending>> pending;
  std::uint64_t next_id = 1;
  std::unique_ptr<HttpTransport> transport;
  std::string transport_error;  // why the transport could not be had; set once

  // Tries to load the transport once. A failure is remembered in transport_error, so later
  // requests fail with the same text without another attempt or another load error in the log.
  HttpTransport* ensure_transport() {
    if (transport || !transport_error.empty()) return transport.get();
    std::string error;
    Module* module = Module::open("curl", &error);
    auto* make = module ? module->function<HttpTransport*(int)>(kHttpTransportEntry) : nullptr;
    if (module && !make) error = module->path() + ": no entry point " + kHttpTransportEntry;
    HttpTransport* made = make ? make(kHttpTransportAbi) : nullptr;
    if (make && !made) error = module->path() + ": built for another version of the game";
    if (!made) {
      transport_error = "no HTTP client: " + error;
      engine.log().error("http: " + transport_error);
      return nullptr;
    }
    transport.reset(made);
    return made;
  }

  void cancel(std::uint64_t id) {
    auto it = pending.find(id);
    if (it == pending.end()) return;
    // An ended transfer has nothing left to stop, so the transport is told only about one still
    // running. An unknown id is ignored, which is the usual case for a handle dropped after its
    // completion.
    if (!it->second->ended && transport) transport->cancel(id);
    pending.erase(it);
  }

  void absorb(std::vector<HttpOutcome> ended) {
    for (HttpOutcome& o : ended) {
      auto it = pending.find(o.id);
      // The request was cancelled while its outcome was on the way; the outcome is dropped.
      if (it == pending.end()) continue;
      it->second->outcome = std::move(o);
      it->second->ended = true;
    }
  }

  // What the handler registered for the longest prefix of the path answers.
  HttpOutcome answer_embedded(std::uint64_t id, const std::string& method, const std::string& url,
                              const std::vector<HttpHeader>& headers, const std::string& body, std::size_t cap) {
    EmbeddedRequest r{method, url, {}, {}, headers, body};
    std::string_view rest = std::string_view(url).substr(kEmbeddedOrigin.size());
    std::size_t q = rest.find('?');
    // With no "?" q is npos, and substr then takes the whole rest as the path. "/a?x=1" splits
    // into path "/a" and query "x=1".
    r.path = std::string(rest.substr(0, q));
    if (r.path.empty()) r.path = "/";
    if (q != std::string_view::npos) r.query = std::string(rest.substr(q + 1));
    const EmbeddedHandler* best = nullptr;
    std::size_t best_length = 0;
    for (const auto& [prefix, handler] : handlers)
      if (r.path.compare(0, prefix.size(), prefix) == 0 && (!best || prefix.size() > best_length)) {
        best = &handler;
        best_length = prefix.size();
      }
    HttpOutcome o;
    o.id = id;
    if (!best) {
      o.transferred = true;
      o.status = 404;
      return o;
    }
    EmbeddedResponse answer;
    try {
      answer = (*best)(r);
    } catch (const std::exception& e) {
      // A throwing handler becomes a failed transfer with no status, like a broken connection,
      // instead of an exception in the caller that made the request.
      o.error = std::string("embedded handler failed: ") + e.what();
      return o;
    }
    if (answer.body.size() > cap) {
      o.error = "body larger than " + std::to_string(cap) + " bytes";
      return o;
    }
    o.transferred = true;
    o.status = answer.status;
    o.body.assign(answer.body.begin(), answer.body.end());
    return o;
  }

  // Turns how the transfer ended into the result, traces it and hands it to the handle.
  void complete(HttpDownload::State& state, const std::string& method, const std::string& url, Kind kind,
                HttpOutcome o) {
    HttpResult r;
    r.status = o.status;
    if (!o.transferred) {
      // Status 0 marks a request that got no full answer, even if the transport had already seen a
      // status.
      r.status = 0;
      r.error = o.error.empty() ? "failed" : o.error;
    } else if (o.status < 200 || o.status > 299) {
      r.error = "HTTP status " + std::to_string(o.status);
      // The body of an error status is kept, so the caller can read what the server said.
      r.body = std::move(o.body);
    } else {
      r.body = std::move(o.body);
      r.ok = true;
      // Must come after the body is in place and before the trace: decoding reads r.body and may
      // turn ok back to false, which makes this an http_fail.
      if (kind == Kind::kImage) decode(r);
    }
    std::string shown = trace_safe(url);
    if (r.ok) {
      engine.trace("http_done", shown + " " + std::to_string(r.status) + " " + std::to_string(r.body.size()));
    } else {
      engine.trace("http_fail", shown + " " + r.error);
      engine.log().error("http: " + method + " " + shown + ": " + r.error);
    }
    state.result = std::move(r);
    // Set last, once the result is complete.
    state.done = true;
  }

  void decode(HttpResult& r) {
    auto* decoder = engine.service<ImageDecoder>();
    auto image = std::make_shared<Image>();
    std::string error;
    ImageLimits il;
    il.max_bytes = limits.max_image_bytes;
    if (!decoder) {
      error = "no image decoder in this run";
    } else if (sniff_image_format(r.body) == ImageFormat::kUnknown) {
      error = "not a PNG or JPEG image";
    } else if (!decoder->decode(r.body, il, *image, &error) && error.empty()) {
      error = "cannot be decoded";
    }
    // Also reached with the decoder's own error text. The status and body stay in the result; only
    // ok and error change, and no image is attached.
    if (!error.empty()) {
      r.ok = false;
      r.error = "image: " + error;
      return;
    }
    r.image = std::move(image);
  }
};

// Runs when the last owner of the state lets go. After a completed request the entry is already
// out of the table and this does nothing.
HttpDownload::State::~State() {
  if (auto core = this->core.lock()) core->cancel(id);
}

Http::Http(Engine& engine, HttpLimits limits, double latency_seconds, bool offline)
    : core_(std::make_shared<Core>(engine, std::move(limits), latency_seconds, offline)) {}

Http::~Http() = default;

const HttpLimits& Http::limits() const { return core_->limits; }
std::size_t Http::pending() const { return core_->pending.size(); }

void Http::register_embedded_handler(std::string path_prefix, EmbeddedHandler handler) {
  // Registering a prefix again replaces its handler, so each prefix occurs once in the list.
  for (auto& [prefix, existing] : core_->handlers)
    if (prefix == path_prefix) {
      existing = std::move(handler);
      return;
    }
  core_->handlers.emplace_back(std::move(path_prefix), std::move(handler));
}

namespace {

struct RequestParts {
  std::string method;
  Kind kind;
  std::string url;
  std::string body;
  std::vector<HttpHeader> headers;
};

}  // namespace

static HttpDownload make_request(const std::shared_ptr<Http::Core>& core, RequestParts request);

HttpDownload Http::get_text(std::string url, std::vector<HttpHeader> headers) {
  return make_request(core_, {"GET", Kind::kText, std::move(url), {}, std::move(headers)});
}
HttpDownload Http::get_bytes(std::string url) { return make_request(core_, {"GET", Kind::kBytes, std::move(url)}); }
HttpDownload Http::get_image(std::string url) { return make_request(core_, {"GET", Kind::kImage, std::move(url)}); }
HttpDownload Http::post_json(std::string url, std::string json, std::vector<HttpHeader> headers) {
  // A content type given by the caller, in any letter case, wins over the default.
  bool typed = std::any_of(headers.begin(), headers.end(),
                           [](const HttpHeader& h) { return starts_with_nocase(h.name, "content-type"); });
  if (!typed) headers.push_back({"Content-Type", "application/json"});
  return make_request(core_, {"POST", Kind::kJson, std::move(url), std::move(json), std::move(headers)});
}

static HttpDownload make_request(const std::shared_ptr<Http::Core>& core, RequestParts request) {
  Http::Core& c = *core;
  std::uint64_t id = c.next_id++;
  auto state = std::make_shared<HttpDownload::State>();
  state->core = core;
  state->id = id;
  HttpDownload handle(state);
  c.engine.trace(request.method == "POST" ? "http_post" : "http_get", trace_safe(request.url));

  // Ends the request on the spot: the result is traced, logged and stored before the caller
  // receives the handle, and no pending entry is made.
  auto fail_now = [&](std::string error) {
    HttpOutcome o;
    o.id = id;
    o.error = std::move(error);
    c.complete(*state, request.method, request.url, request.kind, std::move(o));
    return handle;
  };
  // Comes before the embedded services are looked at, so an offline run refuses those as well.
  if (c.offline) return fail_now("offline");
  if (request.url.empty() || request.url.size() > 8192 || has_space_or_control(request.url))
    return fail_now("refused address: empty, too long, or holding spaces or control characters");
  for (const HttpHeader& h : request.headers)
    if (!header_usable(h))  // the value is not shown: it may be a token
      return fail_now("refused header: a name or value holding bytes outside visible ASCII");

  std::size_t cap =
      request.kind == Kind::kImage || request.kind == Kind::kBytes ? c.limits.max_image_bytes : c.limits.max_text_bytes;
  auto p = std::make_shared<Http::Core::Pending>();
  p->id = id;
  p->state = state;
  p->method = request.method;
  p->url = request.url;
  p->kind = request.kind;
  // Counted from the start of the current frame, not from the moment of the call: a frame started
  // at 1000000 with a latency of 250000 gives 1250000.
  p->due_us = c.engine.frame_start_micros() + c.latency_us;

  if (is_embedded(request.url)) {
    // The handler runs inside this call, but its answer waits in the table like a network one, so
    // the caller sees the same order of events for both.
    p->outcome = c.answer_embedded(id, request.method, request.url, request.headers, request.body, cap);
    p->ended = true;
    c.pending[id] = std::move(p);
    return handle;
  }
  bool web = starts_with_nocase(request.url, "http://") || starts_with_nocase(request.url, "https://");
  bool file = !web && std::any_of(c.limits.file_bases.begin(), c.limits.file_bases.end(),
                                  [&](const std::string& base) { return under_file_base(request.url, base); });
  if (!web && !file) return fail_now("refused address: only http and https");
  HttpTransport* transport = c.ensure_transport();
  if (!transport) return fail_now(c.transport_error);

  HttpTransfer t;
  t.id = id;
  t.method = request.method;
  t.url = request.url;
  t.headers = std::move(request.headers);
  t.body = std::move(request.body);
  t.max_body_bytes = cap;
  // True only for an address that matched a configured file base.
  t.allow_file = file;
  t.connect_seconds = c.limits.connect_seconds;
  t.request_seconds = c.limits.request_seconds;
  t.low_speed_bytes_per_second = c.limits.low_speed_bytes_per_second;
  t.low_speed_seconds = c.limits.low_speed_seconds;
  t.max_redirects = c.limits.max_redirects;
  transport->start(std::move(t));
  // Adding the entry after the start is early enough: outcomes are taken in only by before_frame.
  c.pending[id] = std::move(p);
  return handle;
}

void Http::before_frame(std::int64_t frame_start_micros) {
  Core& c = *core_;
  if (c.pending.empty()) return;
  // Gathers what has already ended, before any entry is judged due.
  if (c.transport && c.transport->active()) c.absorb(c.transport->pump(0));
  std::vector<std::shared_ptr<Core::Pending>> due;
  for (auto& [id, p] : c.pending) {
    // On the real clock only ended entries pass, so the waiting loop and the "lost" case below
    // concern the virtual clock alone.
    bool is_due = c.real_clock ? p->ended : p->due_us <= frame_start_micros;
    if (!is_due) continue;
    // The virtual clock: this frame may not begin before the transfer has ended; every transfer
    // ends by its limits.
    while (!p->ended && c.transport && c.transport->active()) c.absorb(c.transport->pump(20));
    if (!p->ended) {
      p->outcome.error = "the transfer was lost";
      p->ended = true;
    }
    due.push_back(p);
  }
  // A second loop, because erasing entries while walking the table would invalidate the iterator
  // in use.
  for (auto& p : due) {
    c.pending.erase(p->id);
    c.engine.post([weak_core = std::weak_ptr<Core>(core_), p] {
      auto core = weak_core.lock();
      auto state = p->state.lock();
      // Both are looked up again when the posted call runs: if the Http object or the last handle
      // has gone by then, nothing is completed or traced.
      if (core && state) core->complete(*state, p->method, p->url, p->kind, std::move(p->outcome));
    });
  }
}

}  // namespace flick
