#include "services/http_server.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>
#include <unordered_map>

#include "services/http_request_head.h"

namespace flick::services {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 16 * 1024;
constexpr int kMaxPipelinedPerTurn = 8;
constexpr int kAcceptsPerTurn = 64;
constexpr auto kLinger = std::chrono::seconds(2);
constexpr std::size_t kLingerBytes = 64 * 1024;

Clock::duration seconds(double s) {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s));
}

const char* reason(int status) {
  switch (status) {
    case 100:
      return "Continue";
    case 200:
      return "OK";
    case 204:
      return "No Content";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 401:
      return "Unauthorized";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 408:
      return "Request Timeout";
    case 411:
      return "Length Required";
    case 413:
      return "Content Too Large";
    case 414:
      return "URI Too Long";
    case 415:
      return "Unsupported Media Type";
    case 417:
      return "Expectation Failed";
    case 429:
      return "Too Many Requests";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 505:
      return "HTTP Version Not Supported";
    default:
      return "Status";
  }
}

bool has_line_break(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// The canonical text of a peer's address.
std::string peer_text(const sockaddr_storage& address) {
  char text[INET6_ADDRSTRLEN] = "";
  if (address.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
  } else if (address.ss_family == AF_INET6) {
    const in6_addr& a = reinterpret_cast<const sockaddr_in6&>(address).sin6_addr;
    if (IN6_IS_ADDR_V4MAPPED(&a))
      inet_ntop(AF_INET, a.s6_addr + 12, text, sizeof text);
    else
      inet_ntop(AF_INET6, &a, text, sizeof text);
  }
  return text;
}

// "YYYY-MM-DDTHH:MM:SS" of a time in seconds, and the Date header's "Sun, 06 Nov 1994 08:49:37 GMT".
struct SecondTexts {
  std::time_t second = -1;
  char iso[32] = "";
  char http[40] = "";

  void update(std::time_t now) {
    if (now == second) return;
    second = now;
    std::tm t{};
    gmtime_r(&now, &t);
    std::strftime(iso, sizeof iso, "%Y-%m-%dT%H:%M:%S", &t);
    std::strftime(http, sizeof http, "%a, %d %b %Y %H:%M:%S GMT", &t);
  }
};

}  // namespace

HttpReply HttpServer::error_reply(int status, const std::string& message) {
  HttpReply r;
  r.status = status;
  r.body = std::make_shared<const std::string>(
      nlohmann::json{{"error", message}}.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
  return r;
}

// What the workers share: the settings, the listening socket, the connection counts and the access log.
struct HttpServer::Shared {
  HttpConfig config;
  std::size_t max_body;
  Handler handler;
  int log_fd;
  int listen_fd = -1;
  std::atomic<bool> stopping{false};
  std::mutex loops_mutex;
  std::vector<Loop*> loops;

  std::mutex counts_mutex;
  int open_connections = 0;
  std::unordered_map<std::string, int> per_address;

  std::mutex log_mutex;

  bool trusted(const std::string& address) const {
    return std::find(config.trusted_proxies.begin(), config.trusted_proxies.end(), address) !=
           config.trusted_proxies.end();
  }

  // Counts one more connection of ADDRESS (and, with TOTAL, one more in all); the refusal's status, or 0.
  int admit(const std::string& address, bool total) {
    std::lock_guard<std::mutex> lock(counts_mutex);
    if (total && open_connections >= config.max_connections) return 503;
    if (!address.empty()) {
      int& n = per_address[address];
      if (n >= config.connections_per_address) {
        if (n == 0) per_address.erase(address);
        return 429;
      }
      ++n;
    }
    if (total) ++open_connections;
    return 0;
  }

  void release(const std::string& address, bool total) {
    std::lock_guard<std::mutex> lock(counts_mutex);
    if (total) --open_connections;
    if (address.empty()) return;
    auto it = per_address.find(address);
    if (it != per_address.end() && --it->second <= 0) per_address.erase(it);
  }

  void write_log(const std::string& lines) {
    if (log_fd < 0 || lines.empty()) return;
    std::lock_guard<std::mutex> lock(log_mutex);
    std::size_t done = 0;
    while (done < lines.size()) {
      ssize_t n = ::write(log_fd, lines.data() + done, lines.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
};

namespace {

enum class Phase { kHead, kBody, kWrite, kLinger };

struct Connection {
  int fd = -1;
  std::size_t index = 0;  // in its loop's list
  std::string peer;
  bool from_proxy = false;
  std::string counted;  // the client address a proxied request is counted against while it is served
  bool dead = false;
  bool eof = false;     // the client has sent all it will
  bool queued = false;  // in the loop's list of connections with pipelined requests left

  Phase phase = Phase::kHead;
  Clock::time_point header_deadline;  // kHead
  Clock::time_point idle_deadline;    // kHead, before the request's first byte
  Clock::time_point deadline;         // kBody, kWrite, kLinger
  Clock::time_point request_start;    // the request's first byte
  bool request_started = false;
  bool continue_sent = false;

  std::string in;
  RequestHeadReader reader;
  std::string out_head;
  std::shared_ptr<const std::string> out_body;
  std::size_t out_sent = 0;  // of out_head + out_body
  bool close_after = false;
  bool want_write = false;  // registered for EPOLLOUT
  std::size_t lingered = 0;

  explicit Connection(std::size_t max_body) : reader(max_body) {}

  std::size_t out_size() const { return out_head.size() + (out_body ? out_body->size() : 0); }

  Clock::time_point next_deadline() const {
    if (phase == Phase::kHead) return request_started ? header_deadline : std::min(idle_deadline, header_deadline);
    return deadline;
  }
};

}  // namespace

// One worker: an epoll loop over the connections it accepted.
class HttpServer::Loop {
 public:
  explicit Loop(Shared& shared) : shared_(shared), config_(shared.config) {
    epoll_ = ::epoll_create1(EPOLL_CLOEXEC);
    wake_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll_ < 0 || wake_ < 0) throw std::runtime_error("cannot make an event loop");
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.ptr = &wake_;
    ::epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &e);
    listen_paused_ = true;
    resume_listening();
  }

  ~Loop() {
    for (auto& c : conns_) close_connection(*c);
    reap();
    ::close(wake_);
    ::close(epoll_);
  }

  void wake() {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wake_, &one, sizeof one);
  }

  void run() {
    epoll_event events[256];
    while (!shared_.stopping.load(std::memory_order_relaxed)) {
      int timeout = -1;
      if (!ready_.empty()) {
        timeout = 0;
      } else if (!conns_.empty() || listen_paused_) {
        auto wait = next_deadline_ - Clock::now();
        long ms = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count() + 1;
        timeout = static_cast<int>(std::clamp(ms, 0L, 1000L));
      }
      int n = ::epoll_wait(epoll_, events, 256, timeout);
      if (n < 0 && errno != EINTR) break;
      now_ = Clock::now();
      for (int i = 0; i < n; ++i) {
        void* tag = events[i].data.ptr;
        if (tag == &wake_) continue;
        if (tag == &shared_.listen_fd) {
          accept_some();
          continue;
        }
        auto& c = *static_cast<Connection*>(tag);
        if (c.dead) continue;
        std::uint32_t what = events[i].events;
        if (c.phase == Phase::kWrite) {
          if (what & (EPOLLERR | EPOLLHUP))
            close_connection(c);
          else if (what & EPOLLOUT)
            on_writable(c);
        } else if (what & (EPOLLIN | EPOLLERR | EPOLLHUP)) {
          on_readable(c);
        }
      }
      // Connections with pipelined requests left over from their last turn.
      std::vector<Connection*> ready;
      ready.swap(ready_);
      for (Connection* c : ready) {
        c->queued = false;
        if (!c->dead && c->phase != Phase::kWrite && c->phase != Phase::kLinger) after_input(*c);
      }
      if (now_ >= next_deadline_) sweep();
      shared_.write_log(log_);
      log_.clear();
      reap();
    }
  }

 private:
  // ---- connections ----

  void resume_listening() {
    if (!listen_paused_) return;
    epoll_event e{};
    e.events = EPOLLIN | EPOLLEXCLUSIVE;
    e.data.ptr = &shared_.listen_fd;
    if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, shared_.listen_fd, &e) == 0) listen_paused_ = false;
  }

  // Out of descriptors: stop accepting for a moment rather than spin on a listener that stays readable.
  void pause_listening() {
    ::epoll_ctl(epoll_, EPOLL_CTL_DEL, shared_.listen_fd, nullptr);
    listen_paused_ = true;
    note_deadline(now_ + std::chrono::milliseconds(100));
  }

  void accept_some() {
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
      sockaddr_storage address{};
      socklen_t length = sizeof address;
      int fd =
          ::accept4(shared_.listen_fd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) pause_listening();
        return;
      }
      std::string peer = peer_text(address);
      bool proxy = shared_.trusted(peer);
      // A trusted proxy carries many clients: its own connections are counted in all only.
      int refused = shared_.admit(proxy ? std::string() : peer, true);
      if (refused) {
        HttpReply r = error_reply(refused, refused == 429 ? "too many connections from this address"
                                                          : "the server is at its connection limit");
        std::string bytes = serialize(r, true) + *r.body;
        [[maybe_unused]] ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        log(peer, "-", "-", refused, r.body->size(), now_);
        continue;
      }
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      auto c = std::make_unique<Connection>(shared_.max_body);
      c->fd = fd;
      c->peer = std::move(peer);
      c->from_proxy = proxy;
      c->index = conns_.size();
      epoll_event e{};
      e.events = EPOLLIN;
      e.data.ptr = c.get();
      if (::epoll_ctl(epoll_, EPOLL_CTL_ADD, fd, &e) != 0) {
        shared_.release(proxy ? std::string() : c->peer, true);
        ::close(fd);
        continue;
      }
      await_request(*c);
      conns_.push_back(std::move(c));
    }
  }

  // The connection is free for its next request.
  void await_request(Connection& c) {
    c.phase = Phase::kHead;
    c.header_deadline = now_ + seconds(config_.header_timeout_seconds);
    c.idle_deadline = now_ + seconds(config_.idle_timeout_seconds);
    c.request_started = false;
    c.continue_sent = false;
    c.reader.reset();
    note_deadline(c.next_deadline());
  }

  void note_deadline(Clock::time_point t) { next_deadline_ = std::min(next_deadline_, t); }

  void close_connection(Connection& c) {
    if (c.dead) return;
    c.dead = true;
    ::close(c.fd);
    release_request(c);
    shared_.release(c.from_proxy ? std::string() : c.peer, true);
    dead_.push_back(&c);
  }

  void release_request(Connection& c) {
    if (c.counted.empty()) return;
    shared_.release(c.counted, false);
    c.counted.clear();
  }

  // Frees the connections closed this turn (their events may come in the same batch, so not before).
  void reap() {
    std::erase_if(ready_, [](Connection* c) { return c->dead; });
    for (Connection* c : dead_) {
      std::size_t i = c->index;
      if (i != conns_.size() - 1) {
        conns_[i] = std::move(conns_.back());
        conns_[i]->index = i;
      }
      conns_.pop_back();
    }
    dead_.clear();
  }

  void sweep() {
    next_deadline_ = Clock::time_point::max();
    if (listen_paused_) resume_listening();
    for (auto& p : conns_) {
      Connection& c = *p;
      if (c.dead) continue;
      if (now_ < c.next_deadline()) {
        note_deadline(c.next_deadline());
        continue;
      }
      switch (c.phase) {
        case Phase::kHead:
          // Nothing asked: close quietly. A request begun and not finished: say so.
          if (!c.request_started)
            close_connection(c);
          else
            refuse(c, 408, "the request head did not arrive in time", nullptr);
          break;
        case Phase::kBody:
          refuse(c, 408, "the request body did not arrive in time", &c.reader.head());
          break;
        case Phase::kWrite:
        case Phase::kLinger:
          close_connection(c);
          break;
      }
      if (!c.dead) note_deadline(c.next_deadline());
    }
    if (listen_paused_) note_deadline(now_ + std::chrono::milliseconds(100));
  }

  // ---- reading and serving ----

  void on_readable(Connection& c) {
    if (c.phase == Phase::kLinger) {
      char sink[4096];
      for (;;) {
        ssize_t n = ::recv(c.fd, sink, sizeof sink, 0);
        if (n > 0) {
          c.lingered += static_cast<std::size_t>(n);
          if (c.lingered > kLingerBytes) return close_connection(c);
          continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        return close_connection(c);
      }
    }
    // Read what is there, up to a bound: the head and body caps are checked as the bytes come.
    std::size_t limit =
        RequestHeadReader::kMaxRequestLine + RequestHeadReader::kMaxHeaderBytes + shared_.max_body + 2 * kReadChunk;
    while (c.in.size() < limit) {
      std::size_t old = c.in.size();
      c.in.resize(old + kReadChunk);
      ssize_t n = ::recv(c.fd, c.in.data() + old, kReadChunk, 0);
      if (n <= 0) {
        c.in.resize(old);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) break;
        if (n < 0) return close_connection(c);
        c.eof = true;  // what it sent before is still answered
        break;
      }
      c.in.resize(old + static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < kReadChunk) break;
    }
    after_input(c);
  }

  void after_input(Connection& c) {
    serve(c);
    // A client that has closed its side and is not being answered: nothing more can come.
    if (c.eof && !c.dead && !c.queued && (c.phase == Phase::kHead || c.phase == Phase::kBody)) close_connection(c);
  }

  // Takes the connection's buffered bytes as far as they go: heads, bodies, replies.
  void serve(Connection& c) {
    for (int turn = 0; turn < kMaxPipelinedPerTurn; ++turn) {
      if (c.phase == Phase::kHead) {
        if (c.in.empty()) return;
        RequestHeadReader::State state = c.reader.feed(c.in);
        if (!c.request_started && c.reader.started()) {
          c.request_started = true;
          c.request_start = now_;
        }
        if (state == RequestHeadReader::State::kIncomplete) return;
        if (state == RequestHeadReader::State::kError) {
          const HeadError& e = c.reader.error();
          const RequestHead& h = c.reader.head();
          return refuse(c, e.status, e.message, h.method.empty() ? nullptr : &h);
        }
        c.phase = Phase::kBody;
        c.deadline = now_ + seconds(config_.body_timeout_seconds);
        note_deadline(c.deadline);
      }
      RequestHead& head = c.reader.head();
      std::size_t total = head.size + head.content_length;
      if (c.in.size() < total) {
        if (head.expect_continue && !c.continue_sent) {
          c.continue_sent = true;
          static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
          ssize_t n = ::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
          if (n != static_cast<ssize_t>(sizeof kContinue - 1)) return close_connection(c);
        }
        return;
      }
      Request request;
      if (!client_of(c, head, request.client_address)) return;
      request.method = std::move(head.method);
      request.path = std::move(head.target);
      request.headers = std::move(head.headers);
      request.body.assign(c.in, head.size, head.content_length);
      c.in.erase(0, total);
      bool keep_alive = head.keep_alive;
      HttpReply reply;
      try {
        reply = shared_.handler(request);
      } catch (const std::exception&) {
        reply = error_reply(500, "the server failed on this request");
      }
      bool head_only = request.method == "HEAD";
      log(request.client_address, request.method, request.path, reply.status, reply.body ? reply.body->size() : 0,
          c.request_start);
      start_reply(c, reply, head_only, !keep_alive);
      if (!flush(c)) return;  // still writing, or closed
      if (c.phase == Phase::kLinger) return;
      await_request(c);
    }
    if (!c.in.empty()) {
      c.queued = true;
      ready_.push_back(&c);
    }
  }

  // The request's client address: the peer, or the one its trusted proxy names, counted against the cap.
  bool client_of(Connection& c, const RequestHead& head, std::string& client) {
    client = c.peer;
    if (!c.from_proxy) return true;
    // The right-most address of X-Forwarded-For that is not itself a trusted proxy.
    std::vector<std::string> hops;
    for (const auto& [name, value] : head.headers) {
      if (!same_token(name, "x-forwarded-for")) continue;
      std::string_view rest = value;
      while (!rest.empty()) {
        std::size_t comma = rest.find(',');
        std::string_view hop = rest.substr(0, comma);
        while (!hop.empty() && (hop.front() == ' ' || hop.front() == '\t')) hop.remove_prefix(1);
        while (!hop.empty() && (hop.back() == ' ' || hop.back() == '\t')) hop.remove_suffix(1);
        hops.emplace_back(hop);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
    }
    for (auto it = hops.rbegin(); it != hops.rend(); ++it) {
      std::string address = canonical_address(*it);
      if (address.empty()) {
        refuse(c, 400, "X-Forwarded-For from the proxy holds something that is not an address", &head);
        return false;
      }
      client = address;
      if (!shared_.trusted(address)) break;
    }
    if (int refused = shared_.admit(client, false)) {
      refuse(c, refused, "too many connections from this address", &head);
      return false;
    }
    c.counted = client;
    return true;
  }

  // Answers with an error and closes the connection once the answer is out.
  void refuse(Connection& c, int status, const std::string& message, const RequestHead* head) {
    HttpReply r = error_reply(status, message);
    log(c.counted.empty() ? c.peer : c.counted, head ? head->method : "-", head ? head->target : "-", status,
        r.body->size(), c.request_started ? c.request_start : now_);
    start_reply(c, r, false, true);
    flush(c);
  }

  std::string serialize(const HttpReply& r, bool close) {
    texts_.update(std::time(nullptr));
    std::string h;
    h.reserve(192);
    h += "HTTP/1.1 ";
    h += std::to_string(r.status);
    h += ' ';
    h += reason(r.status);
    h += "\r\nDate: ";
    h += texts_.http;
    bool bodiless = r.status == 204 || r.status == 304 || r.status < 200;
    if (!bodiless) {
      h += "\r\nContent-Type: ";
      h += r.content_type;
      h += "\r\nContent-Length: ";
      h += std::to_string(r.body ? r.body->size() : 0);
    }
    if (close) h += "\r\nConnection: close";
    for (const auto& [name, value] : r.headers) {
      if (has_line_break(name) || has_line_break(value)) continue;
      h += "\r\n";
      h += name;
      h += ": ";
      h += value;
    }
    h += "\r\n\r\n";
    return h;
  }

  void start_reply(Connection& c, const HttpReply& r, bool head_only, bool close) {
    c.out_head = serialize(r, close);
    bool bodiless = head_only || r.status == 204 || r.status == 304;
    c.out_body = bodiless ? nullptr : r.body;
    c.out_sent = 0;
    c.close_after = close;
  }

  // Writes what the socket takes; true when the reply is out (and the connection open).
  bool flush(Connection& c) {
    while (c.out_sent < c.out_size()) {
      iovec parts[2];
      int count = 0;
      if (c.out_sent < c.out_head.size()) {
        parts[count++] = {c.out_head.data() + c.out_sent, c.out_head.size() - c.out_sent};
        if (c.out_body && !c.out_body->empty())
          parts[count++] = {const_cast<char*>(c.out_body->data()), c.out_body->size()};
      } else {
        std::size_t at = c.out_sent - c.out_head.size();
        parts[count++] = {const_cast<char*>(c.out_body->data()) + at, c.out_body->size() - at};
      }
      msghdr m{};
      m.msg_iov = parts;
      m.msg_iovlen = static_cast<std::size_t>(count);
      ssize_t n = ::sendmsg(c.fd, &m, MSG_NOSIGNAL);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) {
        if (c.phase != Phase::kWrite) {
          c.phase = Phase::kWrite;
          c.deadline = now_ + seconds(config_.write_timeout_seconds);
          note_deadline(c.deadline);
        }
        watch_writes(c, true);
        return false;
      }
      if (n <= 0) {
        close_connection(c);
        return false;
      }
      c.out_sent += static_cast<std::size_t>(n);
    }
    c.out_head.clear();
    c.out_body.reset();
    release_request(c);
    if (c.want_write) watch_writes(c, false);
    if (c.close_after) {
      // Half-close and drain what the client still sends, so that it reads the reply before the connection ends.
      ::shutdown(c.fd, SHUT_WR);
      c.phase = Phase::kLinger;
      c.deadline = now_ + kLinger;
      note_deadline(c.deadline);
      c.in.clear();
      return true;
    }
    return true;
  }

  void watch_writes(Connection& c, bool on) {
    if (c.want_write == on) return;
    c.want_write = on;
    epoll_event e{};
    e.events = on ? EPOLLOUT : EPOLLIN;
    e.data.ptr = &c;
    ::epoll_ctl(epoll_, EPOLL_CTL_MOD, c.fd, &e);
  }

  void on_writable(Connection& c) {
    if (c.phase != Phase::kWrite) return;
    if (!flush(c)) return;
    if (c.phase == Phase::kLinger) return;
    await_request(c);
    after_input(c);
  }

  // ---- the access log ----

  void log(const std::string& client, const std::string& method, const std::string& target, int status,
           std::size_t bytes, Clock::time_point start) {
    if (shared_.log_fd < 0) return;
    auto wall = std::chrono::system_clock::now();
    std::time_t second = std::chrono::system_clock::to_time_t(wall);
    texts_.update(second);
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count() % 1000;
    double duration = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    char line[96];
    std::snprintf(line, sizeof line, "%s.%03dZ ", texts_.iso, static_cast<int>(ms));
    log_ += line;
    log_ += client.empty() ? "-" : client;
    log_ += ' ';
    log_ += method;
    log_ += ' ';
    log_.append(target, 0, target.find('?'));
    std::snprintf(line, sizeof line, " %d %zu %.3fms\n", status, bytes, duration);
    log_ += line;
  }

  Shared& shared_;
  const HttpConfig& config_;
  int epoll_ = -1;
  int wake_ = -1;
  bool listen_paused_ = false;
  Clock::time_point now_ = Clock::now();
  Clock::time_point next_deadline_ = Clock::time_point::max();
  std::vector<std::unique_ptr<Connection>> conns_;
  std::vector<Connection*> dead_;
  std::vector<Connection*> ready_;
  std::string log_;
  SecondTexts texts_;
};

HttpServer::HttpServer(HttpConfig config, std::size_t max_body, Handler handler, int access_log_fd)
    : shared_(std::make_unique<Shared>()) {
  shared_->config = std::move(config);
  shared_->max_body = max_body;
  shared_->handler = std::move(handler);
  shared_->log_fd = access_log_fd;
}

HttpServer::~HttpServer() {
  if (shared_->listen_fd >= 0) ::close(shared_->listen_fd);
}

int HttpServer::bind(const std::string& host_text, int port) {
  std::string host = host_text;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
    throw std::runtime_error("cannot resolve " + host_text);
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(fd, a->ai_addr, a->ai_addrlen) != 0 || ::listen(fd, 1024) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  if (fd < 0) throw std::runtime_error("cannot listen on " + host_text + ":" + service + ": " + std::strerror(errno));
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &length);
  shared_->listen_fd = fd;
  return ntohs(bound.ss_family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(bound).sin6_port
                                           : reinterpret_cast<sockaddr_in&>(bound).sin_port);
}

void HttpServer::run() {
  if (shared_->listen_fd < 0) throw std::runtime_error("the server is not bound");
  // Enough descriptors for the connection cap.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  std::vector<std::unique_ptr<Loop>> loops;
  for (int i = 0; i < shared_->config.workers; ++i) loops.push_back(std::make_unique<Loop>(*shared_));
  {
    std::lock_guard<std::mutex> lock(shared_->loops_mutex);
    for (auto& l : loops) shared_->loops.push_back(l.get());
  }
  if (shared_->stopping) {
    std::lock_guard<std::mutex> lock(shared_->loops_mutex);
    shared_->loops.clear();
    return;
  }
  std::vector<std::thread> threads;
  for (std::size_t i = 1; i < loops.size(); ++i) threads.emplace_back([&loop = *loops[i]] { loop.run(); });
  loops[0]->run();
  for (std::thread& t : threads) t.join();
  std::lock_guard<std::mutex> lock(shared_->loops_mutex);
  shared_->loops.clear();
}

void HttpServer::stop() {
  shared_->stopping = true;
  std::lock_guard<std::mutex> lock(shared_->loops_mutex);
  for (Loop* l : shared_->loops) l->wake();
}

}  // namespace flick::services
