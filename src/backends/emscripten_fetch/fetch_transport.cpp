/*
 * Turns each accepted HTTP request into an Emscripten fetch and its ending into one HttpOutcome,
 * held until the caller's next pump. start files a Transfer in transfers_ under the request's id,
 * and the fetch's userData leads the callbacks back to it. A fetch that succeeds, fails, grows
 * past the cap or runs too slowly goes through finish, which queues the outcome and then drops the
 * transfer; cancel drops it without an outcome. Refused addresses and files skip the fetch and go
 * straight to finished_. The speed limit is checked only inside pump, so it acts only while the
 * caller keeps pumping.
 */
#include "backends/emscripten_fetch/fetch_transport.h"

#include <emscripten.h>
#include <emscripten/fetch.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "backends/static_modules/static_modules.h"

namespace flick {

namespace {

// %g drops trailing zeros: 30.0 gives "30 s" and 2.5 gives "2.5 s".
std::string seconds_text(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", s);
  return buf;
}

std::string body_cap_text(std::size_t cap) { return "body larger than " + std::to_string(cap) + " bytes"; }

EM_JS(int, flick_host_has_xhr, (), { return typeof XMLHttpRequest == "function" ? 1 : 0; });

class FetchTransport;

// Owns all that the running fetch points into. It is held by unique_ptr, so its address, which the
// fetch keeps as userData, stays the same when the map changes.
struct Transfer {
  FetchTransport* owner = nullptr;
  HttpTransfer request;
  emscripten_fetch_t* fetch = nullptr;
  std::vector<std::string> header_texts;  // name, value, ... (kept alive for the fetch)
  std::vector<const char*> header_pointers;
  double started_ms = 0;
  double window_start_ms = 0;
  std::uint64_t window_bytes_at_start = 0;
  std::uint64_t received = 0;
  bool over_cap = false;
};

class FetchTransport final : public HttpTransport {
 public:
  ~FetchTransport() override {
    for (auto& [id, t] : transfers_) close(*t);
  }

  void start(HttpTransfer r) override {
    const std::uint64_t id = r.id;
    // The scheme is compared exactly, in lower case. An address without a colon counts as all
    // scheme and is refused below, as is file: without allow_file.
    const std::string scheme = r.url.substr(0, r.url.find(':'));
    if (r.allow_file && scheme == "file") {
      finished_.push_back(read_file(r));
      return;
    }
    if (scheme != "http" && scheme != "https") {
      HttpOutcome o;
      o.id = id;
      o.error = "refused protocol (only http and https): " + scheme;
      finished_.push_back(std::move(o));
      return;
    }
    auto t = std::make_unique<Transfer>();
    t->owner = this;
    t->request = std::move(r);
    for (const HttpHeader& h : t->request.headers) {
      t->header_texts.push_back(h.name);
      t->header_texts.push_back(h.value);
    }
    // Pointers are taken only once all texts are in place, because a growing header_texts may move
    // its strings. The null ends the list.
    for (const std::string& s : t->header_texts) t->header_pointers.push_back(s.c_str());
    t->header_pointers.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", t->request.method.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    // Seconds to milliseconds: 2.5 becomes 2500.
    attr.timeoutMSecs = static_cast<unsigned long>(t->request.request_seconds * 1000.0);
    attr.requestHeaders = t->header_pointers.data();
    if (t->request.method == "POST") {
      // The body is passed by pointer, so it must be the one inside the Transfer, not the
      // caller's.
      attr.requestData = t->request.body.data();
      attr.requestDataSize = t->request.body.size();
    }
    attr.userData = t.get();
    attr.onsuccess = &FetchTransport::on_success;
    attr.onerror = &FetchTransport::on_error;
    attr.onprogress = &FetchTransport::on_progress;
    t->started_ms = t->window_start_ms = emscripten_get_now();
    Transfer* raw = t.get();
    transfers_[id] = std::move(t);
    raw->fetch = emscripten_fetch(&attr, raw->request.url.c_str());
  }

  // The caller gets no outcome for a cancelled id; an unknown id is ignored.
  void cancel(std::uint64_t id) override { remove(id); }

  std::vector<HttpOutcome> pump(int) override {
    // Runs before the queue is taken, so a transfer found too slow is reported by this same pump.
    check_speed();
    std::vector<HttpOutcome> ended = std::move(finished_);
    finished_.clear();
    return ended;
  }

  // An ended transfer counts until pump has handed it over: the browser ends them between frames,
  // and the caller pumps only while something is active.
  std::size_t active() const override { return transfers_.size() + finished_.size(); }

 private:
  static Transfer* of(emscripten_fetch_t* f) { return static_cast<Transfer*>(f->userData); }

  // Closing a fetch in flight aborts it and calls its error callback at once: the transfer is let
  // go of first, so that callback finds nothing to report.
  static void close(Transfer& t) {
    if (!t.fetch) return;
    t.fetch->userData = nullptr;
    emscripten_fetch_close(t.fetch);
    t.fetch = nullptr;
  }

  static void on_progress(emscripten_fetch_t* f) {
    Transfer* t = of(f);
    if (!t) return;
    t->received = f->dataOffset + f->numBytes;
    const std::size_t cap = t->request.max_body_bytes;
    // totalBytes is the announced length, so a body declared at 5000 bytes under a cap of 1000
    // ends at the first progress report. end_with_error destroys *t, so nothing may use it
    // afterwards.
    if (t->received > cap || f->totalBytes > cap) {
      t->over_cap = true;
      t->owner->end_with_error(t->request.id, body_cap_text(cap));
    }
  }

  static void on_success(emscripten_fetch_t* f) {
    Transfer* t = of(f);
    if (!t) return;
    HttpOutcome o;
    o.id = t->request.id;
    // Checked again here, since the final size need not have passed through on_progress.
    if (f->numBytes > t->request.max_body_bytes) {
      o.error = body_cap_text(t->request.max_body_bytes);
    } else {
      o.transferred = true;
      o.status = f->status;
      o.body.assign(reinterpret_cast<const std::uint8_t*>(f->data),
                    reinterpret_cast<const std::uint8_t*>(f->data) + f->numBytes);
    }
    t->owner->finish(std::move(o));
  }

  static void on_error(emscripten_fetch_t* f) {
    Transfer* t = of(f);
    if (!t) return;
    if (f->status != 0) {  // an answer arrived whole, with an error status
      HttpOutcome o;
      o.id = t->request.id;
      o.transferred = true;
      o.status = f->status;
      o.body.assign(reinterpret_cast<const std::uint8_t*>(f->data),
                    reinterpret_cast<const std::uint8_t*>(f->data) + f->numBytes);
      t->owner->finish(std::move(o));
      return;
    }
    // The browser gives no separate reason for a timeout, so it is told by the clock: with a limit
    // of 30 s, a failure after 30.1 s is a timeout, one after 2 s a failed fetch.
    const double elapsed_s = (emscripten_get_now() - t->started_ms) / 1000.0;
    std::string why = elapsed_s >= t->request.request_seconds
                          ? "no complete answer within " + seconds_text(t->request.request_seconds)
                          : "the browser could not fetch " + t->request.url +
                                (f->statusText[0] ? std::string(": ") + f->statusText : std::string());
    t->owner->end_with_error(t->request.id, why);
  }

  void finish(HttpOutcome o) {
    // The id is copied first because o is moved away before remove needs it.
    const std::uint64_t id = o.id;
    finished_.push_back(std::move(o));
    remove(id);
  }

  void end_with_error(std::uint64_t id, const std::string& error) {
    HttpOutcome o;
    o.id = id;
    o.error = error;
    finish(std::move(o));
  }

  void remove(std::uint64_t id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    close(*it->second);
    transfers_.erase(it);
  }

  // Measures in back-to-back windows, not a sliding one. With a limit of 100 bytes/s for 10 s, 500
  // bytes in a 10 s window give 50 and end the transfer; 2000 give 200 and start a new window at
  // the present count.
  void check_speed() {
    const double now = emscripten_get_now();
    // Slow ids are gathered first, because ending a transfer erases it from the map being walked.
    std::vector<std::uint64_t> slow;
    for (auto& [id, t] : transfers_) {
      const double window = (now - t->window_start_ms) / 1000.0;
      if (window < t->request.low_speed_seconds) continue;
      const double rate = static_cast<double>(t->received - t->window_bytes_at_start) / window;
      if (rate < t->request.low_speed_bytes_per_second) {
        slow.push_back(id);
      } else {
        t->window_start_ms = now;
        t->window_bytes_at_start = t->received;
      }
    }
    for (std::uint64_t id : slow) {
      const HttpTransfer& r = transfers_[id]->request;
      char buf[96];
      // The text is built before end_with_error, which destroys the request r refers to.
      std::snprintf(buf, sizeof buf, "too slow: under %g bytes/s for %s", r.low_speed_bytes_per_second,
                    seconds_text(r.low_speed_seconds).c_str());
      end_with_error(id, buf);
    }
  }

  // A file: address (a base the settings name), read from the program's file system.
  static HttpOutcome read_file(const HttpTransfer& r) {
    HttpOutcome o;
    o.id = r.id;
    std::string path = r.url.substr(5);
    if (path.rfind("//", 0) == 0) path = path.substr(path.find('/', 2));
    std::ifstream in(path, std::ios::binary);
    if (!in) {
      o.error = "cannot read " + path;
      return o;
    }
    std::vector<std::uint8_t> body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (body.size() > r.max_body_bytes) {
      o.error = body_cap_text(r.max_body_bytes);
      return o;
    }
    o.transferred = true;
    // A file has no status of its own, so a successful read reports 200 as a web server would.
    o.status = 200;
    o.body = std::move(body);
    return o;
  }

  std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;
  std::vector<HttpOutcome> finished_;
};

HttpTransport* make_transport(int abi) { return abi == kHttpTransportAbi ? make_fetch_transport() : nullptr; }

// Registration is a side effect of initialising this constant. The entry is stored untyped, so
// make_transport's signature must stay the one its caller casts back to.
[[maybe_unused]] const bool kRegistered = register_static_module(
    "curl", {{kHttpTransportEntry, reinterpret_cast<void*>(&make_transport)}},
    flick_host_has_xhr() ? "" : "the browser's fetch client needs XMLHttpRequest, which this JavaScript host lacks");

}  // namespace

HttpTransport* make_fetch_transport() { return new FetchTransport(); }

}  // namespace flick
