#include "backends/curl/curl_transport.h"

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

namespace flick {

namespace {

using Clock = std::chrono::steady_clock;

// %g drops trailing zeros: 2.5 gives "2.5 s" and 10.0 gives "10 s".
std::string seconds_text(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g s", s);
  return buf;
}

std::string body_cap_text(std::size_t cap) { return "body larger than " + std::to_string(cap) + " bytes"; }

// Lives on the heap at a fixed address for as long as its easy handle, because curl keeps raw
// pointers to the error buffer, the request body and the object itself.
struct Transfer {
  HttpTransfer request;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::vector<std::uint8_t> body;
  bool over_cap = false;
  char errbuf[CURL_ERROR_SIZE] = {};
  // The lowest-speed check: bytes received since the window began.
  Clock::time_point window_start;
  curl_off_t window_bytes_at_start = 0;

  // The handle must have left the multi handle before this runs; remove() and the transport's
  // destructor see to that. Members are destroyed after this body, so the buffers curl points at
  // outlive the handle.
  ~Transfer() {
    if (headers) curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
  }
};

// Counts the body as it is written, after decompression, so that neither a missing
// Content-Length nor a compressed body gets past the cap.
std::size_t write_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  // With a cap of 10 and 8 bytes held, 2 more are taken, while 3 more make 11 and end the
  // transfer. The flag lets outcome() tell this from other write errors.
  if (t->body.size() + n > t->request.max_body_bytes) {
    t->over_cap = true;
    return 0;  // ends the transfer with CURLE_WRITE_ERROR
  }
  t->body.insert(t->body.end(), reinterpret_cast<std::uint8_t*>(data), reinterpret_cast<std::uint8_t*>(data) + n);
  return n;
}

// The multi handle lives on a worker thread: the frame loop only hands over requests and
// cancellations and takes the ended transfers, so sockets, decompression and copying cost it
// nothing.
class CurlTransport : public HttpTransport {
 public:
  CurlTransport() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi_ = curl_multi_init();
    // Started last, once the multi handle exists and the members declared below are constructed,
    // since the worker uses them at once.
    worker_ = std::thread([this] { work(); });
  }
  // Commands still queued and outcomes not yet pumped are dropped. After the join this thread
  // alone touches the map, and curl wants each easy handle out of the multi handle before either
  // is cleaned up.
  ~CurlTransport() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    curl_multi_wakeup(multi_);
    worker_.join();
    for (auto& [id, t] : transfers_) curl_multi_remove_handle(multi_, t->easy);
    transfers_.clear();
    curl_multi_cleanup(multi_);
  }

  void start(HttpTransfer request) override {
    live_.insert(request.id);
    {
      std::lock_guard lock(mutex_);
      commands_.push_back({std::move(request), false});
    }
    // The wakeup is the one multi call that curl allows from another thread while the worker
    // polls. If it comes before the poll, the next poll returns at once, so no command waits out
    // the sleep.
    curl_multi_wakeup(multi_);
  }

  void cancel(std::uint64_t id) override {
    // An id that is unknown, already reported or already cancelled queues nothing.
    if (!live_.erase(id)) return;
    {
      std::lock_guard lock(mutex_);
      HttpTransfer t;
      t.id = id;
      commands_.push_back({std::move(t), true});
    }
    curl_multi_wakeup(multi_);
  }

  // Waits at most wait_ms for a first outcome and returns at once when nothing is live. The
  // outcome of a cancelled transfer can also end the wait, so the result may be empty early.
  std::vector<HttpOutcome> pump(int wait_ms) override {
    std::vector<HttpOutcome> ended;
    if (live_.empty()) return ended;
    {
      std::unique_lock lock(mutex_);
      if (finished_.empty() && wait_ms > 0)
        ended_cv_.wait_for(lock, std::chrono::milliseconds(wait_ms), [this] { return !finished_.empty(); });
      ended.swap(finished_);
    }
    // A transfer cancelled while it was ending is not reported.
    std::erase_if(ended, [this](const HttpOutcome& o) { return live_.erase(o.id) == 0; });
    return ended;
  }

  // Includes transfers that have ended but have not been pumped yet.
  std::size_t active() const override { return live_.size(); }

 private:
  struct Command {
    HttpTransfer transfer;
    bool cancel;
  };

  // The worker: applies the frame loop's commands, moves the transfers on and reports the ended.
  void work() {
    for (;;) {
      std::vector<Command> commands;
      {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        commands.swap(commands_);
      }
      std::vector<HttpOutcome> ended;
      for (Command& c : commands) {
        if (c.cancel)
          remove(c.transfer.id);
        else if (auto refused = add(std::move(c.transfer)))
          ended.push_back(std::move(*refused));
      }
      if (!transfers_.empty()) {
        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
          if (m->msg != CURLMSG_DONE) continue;
          Transfer* t = nullptr;
          curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
          ended.push_back(outcome(*t, m->data.result));
        }
        for (const HttpOutcome& o : ended) remove(o.id);
        check_speed(ended);
      }
      if (!ended.empty()) {
        {
          std::lock_guard lock(mutex_);
          for (HttpOutcome& o : ended) finished_.push_back(std::move(o));
        }
        ended_cv_.notify_all();
      }
      // Sleeps until network activity, a command, or curl's next timer (at most 50 ms, so that
      // the lowest-speed check runs often enough).
      curl_multi_poll(multi_, nullptr, 0, 50, nullptr);
    }
  }

  // Starts a transfer; an outcome instead when it cannot be sent as asked.
  std::optional<HttpOutcome> add(HttpTransfer request) {
    // curl sends a header line as given: a CR, LF or NUL in it would end the line early and start
    // another header of the sender's choosing. The HTTP layer refuses such headers; this keeps
    // the transport from ever sending one.
    for (const HttpHeader& h : request.headers)
      if ((h.name + h.value).find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        HttpOutcome o;
        o.id = request.id;
        o.error = "refused header: a line break or NUL in it";
        return o;
      }
    auto t = std::make_unique<Transfer>();
    t->request = std::move(request);
    const HttpTransfer& r = t->request;
    CURL* e = t->easy = curl_easy_init();
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, r.allow_file ? "file" : "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    // A POST follows no redirect: a 307 or 308 would send its body (a sign-in's secret) to
    // wherever the answer points; its status is the answer instead.
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, r.allow_file || r.method == "POST" ? 0L : 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(r.max_redirects));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, millis(r.connect_seconds));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, millis(r.request_seconds));
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");  // every encoding curl can decode
    // A body announced larger than the cap is refused before it is read.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(r.max_body_bytes));
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, write_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
    for (const HttpHeader& h : r.headers) t->headers = curl_slist_append(t->headers, (h.name + ": " + h.value).c_str());
    if (r.method == "POST") {
      curl_easy_setopt(e, CURLOPT_POST, 1L);
      curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
      curl_easy_setopt(e, CURLOPT_POSTFIELDS, r.body.data());
      t->headers = curl_slist_append(t->headers, "Expect:");  // no 100-continue round trip
    }
    if (t->headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    t->window_start = Clock::now();
    curl_multi_add_handle(multi_, e);
    transfers_[r.id] = std::move(t);
    return std::nullopt;
  }

  // An id not in the map is ignored, as when a cancel arrives after the transfer has ended.
  void remove(std::uint64_t id) {
    auto it = transfers_.find(id);
    if (it == transfers_.end()) return;
    curl_multi_remove_handle(multi_, it->second->easy);
    transfers_.erase(it);
  }

  static long millis(double seconds) {
    double ms = seconds * 1000.0;
    // curl reads 0 as its default or as no limit, so anything under a millisecond becomes 1:
    // 0.0004 s gives 1, 2.5 s gives 2500.
    return ms < 1 ? 1L : static_cast<long>(ms);
  }

  // curl's own lowest-speed check counts in whole seconds; this one takes fractions.
  void check_speed(std::vector<HttpOutcome>& ended) {
    Clock::time_point now = Clock::now();
    std::vector<std::uint64_t> slow;
    for (auto& [id, t] : transfers_) {
      double window = std::chrono::duration<double>(now - t->window_start).count();
      if (window < t->request.low_speed_seconds) continue;
      curl_off_t got = 0;
      curl_easy_getinfo(t->easy, CURLINFO_SIZE_DOWNLOAD_T, &got);
      double rate = static_cast<double>(got - t->window_bytes_at_start) / window;
      if (rate < t->request.low_speed_bytes_per_second) {
        HttpOutcome o;
        o.id = id;
        char buf[96];
        std::snprintf(buf, sizeof buf, "too slow: under %g bytes/s for %s", t->request.low_speed_bytes_per_second,
                      seconds_text(t->request.low_speed_seconds).c_str());
        o.error = buf;
        ended.push_back(std::move(o));
        slow.push_back(id);
      } else {
        t->window_start = now;
        t->window_bytes_at_start = got;
      }
    }
    // Erasing inside the loop above would invalidate its iterator, so the ids are collected first.
    for (std::uint64_t id : slow) remove(id);
  }

  static HttpOutcome outcome(Transfer& t, CURLcode code) {
    HttpOutcome o;
    o.id = t.request.id;
    const HttpTransfer& r = t.request;
    // Success here means a complete answer of whatever HTTP status: a 404 arrives as transferred
    // with status 404.
    if (code == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
      o.transferred = true;
      o.status = r.allow_file && status == 0 ? 200 : static_cast<int>(status);  // a file read whole
      o.body = std::move(t.body);
      return o;
    }
    // curl may leave the buffer empty, in which case the general text for the code stands in.
    std::string detail = t.errbuf[0] ? std::string(t.errbuf) : std::string(curl_easy_strerror(code));
    switch (code) {
      case CURLE_WRITE_ERROR:
      case CURLE_FILESIZE_EXCEEDED:
        o.error = t.over_cap || code == CURLE_FILESIZE_EXCEEDED ? body_cap_text(r.max_body_bytes) : detail;
        break;
      case CURLE_OPERATION_TIMEDOUT: {
        // curl has one code for both timeouts; the connect time, still 0 when no connection was
        // made, picks the message.
        curl_off_t connected = 0;
        curl_easy_getinfo(t.easy, CURLINFO_CONNECT_TIME_T, &connected);
        o.error = connected == 0 ? "no connection within " + seconds_text(r.connect_seconds)
                                 : "no complete answer within " + seconds_text(r.request_seconds);
        break;
      }
      case CURLE_TOO_MANY_REDIRECTS:
        o.error = "more than " + std::to_string(r.max_redirects) + " redirects";
        break;
      case CURLE_UNSUPPORTED_PROTOCOL:
        o.error = "refused protocol (only http and https): " + detail;
        break;
      case CURLE_BAD_CONTENT_ENCODING:
        o.error = "damaged compressed body: " + detail;
        break;
      default:
        o.error = detail;
        break;
    }
    return o;
  }

  CURLM* multi_ = nullptr;
  std::thread worker_;
  // The worker's own.
  std::map<std::uint64_t, std::unique_ptr<Transfer>> transfers_;
  // Shared between the frame loop and the worker.
  std::mutex mutex_;
  std::condition_variable ended_cv_;
  std::vector<Command> commands_;
  std::vector<HttpOutcome> finished_;
  bool stopping_ = false;
  // The frame loop's own: transfers started and neither reported nor cancelled.
  std::set<std::uint64_t> live_;
};

}  // namespace

HttpTransport* make_curl_transport() { return new CurlTransport(); }

}  // namespace flick

// C linkage and default visibility keep the name findable by a loader. A caller built for another
// interface number gets null instead of an object whose layout it may misread; otherwise the
// caller owns the result.
extern "C" __attribute__((visibility("default"))) flick::HttpTransport* flick_make_http_transport(int abi) {
  return abi == flick::kHttpTransportAbi ? flick::make_curl_transport() : nullptr;
}
