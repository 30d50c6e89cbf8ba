#include "services/http_server.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <thread>
#include <unordered_map>
#include <utility>

#include "services/http_request_head.h"

namespace flick::services {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kReadChunk = 16 * 1024;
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

// Bytes the socket has not had acknowledged yet, or -1.
int send_queue(int fd) {
  int queued = 0;
  return ::ioctl(fd, SIOCOUTQ, &queued) == 0 ? queued : -1;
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

namespace {

enum class Phase { kHead, kBody, kWrite, kLinger };

constexpr int kRequestsPerTurn = 32;
constexpr auto kSweepEvery = std::chrono::milliseconds(50);
// The access log's lines wait in memory for its writer thread: written once 64 KiB have gathered or 50 ms have
// passed, and dropped (and counted) past 1 MiB, when nothing reads the log fast enough: a stalled reader of the
// log never stalls the service.
constexpr std::size_t kLogBatch = 64 * 1024;
constexpr std::size_t kLogMostPending = 1024 * 1024;
constexpr std::uint64_t kListenTag = ~std::uint64_t{0};
constexpr std::uint64_t kWakeTag = ~std::uint64_t{0} - 1;

// A connection's slot. Slots live as long as the server, so an event that comes after its connection closed finds
// a slot whose generation has moved on, never freed memory. Everything in it is guarded by its mutex.
struct Connection {
  std::mutex mutex;
  std::uint32_t generation = 0;
  bool open = false;

  int fd = -1;
  std::string peer;
  bool from_proxy = false;
  std::string counted;  // the client address a proxied request is counted against while it is served
  bool eof = false;     // the client has sent all it will

  Phase phase = Phase::kHead;
  Clock::time_point header_deadline;  // kHead
  Clock::time_point idle_deadline;    // kHead, before the request's first byte
  Clock::time_point deadline;         // kBody, kWrite, kLinger
  Clock::time_point request_start;    // the request's first byte
  bool request_started = false;
  bool continue_sent = false;

  std::string in;
  std::unique_ptr<RequestHeadReader> reader;
  std::string out_head;
  std::shared_ptr<const std::string> out_body;
  std::size_t out_sent = 0;  // of out_head + out_body
  bool close_after = false;
  bool again = false;  // requests left in the buffer after a turn: come back soon
  std::size_t lingered = 0;
  int unsent = 0;  // bytes in the socket's send queue when the reply last had to wait

  std::size_t out_size() const { return out_head.size() + (out_body ? out_body->size() : 0); }

  Clock::time_point next_deadline() const {
    if (phase == Phase::kHead) return request_started ? header_deadline : std::min(idle_deadline, header_deadline);
    return deadline;
  }
};

}  // namespace

// The server's state, shared by its workers (each waits on the one epoll set and serves whichever connection is
// ready, the handler included), its timer thread (deadlines, the listener) and its access log's writer thread.
struct HttpServer::Shared {
  HttpConfig config;
  std::size_t max_body;
  Handler handler;
  int log_fd;
  int listen_fd = -1;
  int epoll_fd = -1;
  int wake_fd = -1;
  std::atomic<bool> stopping{false};

  // Slots: created as needed, up to max_connections, never freed while the server runs.
  std::unique_ptr<std::atomic<Connection*>[]> slots;
  std::mutex slots_mutex;
  std::vector<std::uint32_t> free_slots;
  std::uint32_t used_slots = 0;
  std::atomic<std::uint32_t> slot_count{0};

  std::mutex counts_mutex;
  std::unordered_map<std::string, int> per_address;

  std::mutex log_mutex;
  std::condition_variable log_wake;
  std::string log_buffer;           // guarded by log_mutex
  std::uint64_t dropped_lines = 0;  // guarded by log_mutex
  std::atomic<bool> log_stopping{false};

  std::mutex timer_mutex;
  std::condition_variable timer_wake;
  std::uint64_t accept_turns = 0;  // guarded by timer_mutex
  std::atomic<bool> listen_paused{false};

  // ---- the workers ----

  void work() {
    SecondTexts texts;
    for (;;) {
      epoll_event e{};
      // One event at a time: a worker busy in a handler must not sit on other connections' events.
      int n = ::epoll_wait(epoll_fd, &e, 1, -1);
      if (stopping.load(std::memory_order_relaxed)) return;
      if (n <= 0) continue;
      if (e.data.u64 == kWakeTag) continue;
      if (e.data.u64 == kListenTag) {
        accept_some(texts);
        continue;
      }
      auto slot = static_cast<std::uint32_t>(e.data.u64 & 0xffffffffu);
      auto generation = static_cast<std::uint32_t>(e.data.u64 >> 32);
      Connection* c = slot < slot_count.load(std::memory_order_acquire) ? slots[slot].load() : nullptr;
      if (!c) continue;
      std::lock_guard<std::mutex> lock(c->mutex);
      if (!c->open || c->generation != generation) continue;  // an event of a connection closed since
      Clock::time_point now = Clock::now();
      drive(*c, slot, e.events, now, texts);
      if (c->open) arm(*c, slot);
    }
  }

  void arm(Connection& c, std::uint32_t slot) {
    epoll_event e{};
    e.events = EPOLLONESHOT | (c.phase == Phase::kWrite ? EPOLLOUT : EPOLLIN);
    if (c.again) e.events |= EPOLLOUT;  // writable at once: another worker's turn soon
    c.again = false;
    e.data.u64 = (std::uint64_t{c.generation} << 32) | slot;
    ::epoll_ctl(epoll_fd, EPOLL_CTL_MOD, c.fd, &e);
  }

  // ---- connections ----

  void accept_some(SecondTexts& texts) {
    Clock::time_point now = Clock::now();
    for (int i = 0; i < kAcceptsPerTurn; ++i) {
      sockaddr_storage address{};
      socklen_t length = sizeof address;
      int fd = ::accept4(listen_fd, reinterpret_cast<sockaddr*>(&address), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        // Out of descriptors: the timer thread listens again in a moment, rather than spin on a ready listener.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          listen_paused = true;
          wake_timer();
          return;
        }
        break;
      }
      std::string peer = peer_text(address);
      bool proxy = trusted(peer);
      // A trusted proxy carries many clients: its own connections are counted in all only.
      std::uint32_t slot = 0;
      int refused = admit(proxy ? std::string() : peer, true, &slot);
      if (refused) {
        HttpReply r = error_reply(refused, refused == 429 ? "too many connections from this address"
                                                          : "the server is at its connection limit");
        std::string bytes = serialize(r, true, texts) + *r.body;
        [[maybe_unused]] ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(fd);
        log(texts, peer, "-", "-", refused, r.body->size(), now);
        continue;
      }
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      Connection& c = *slots[slot].load();
      std::lock_guard<std::mutex> lock(c.mutex);
      c.fd = fd;
      c.peer = std::move(peer);
      c.from_proxy = proxy;
      c.eof = false;
      c.in.clear();
      c.lingered = 0;
      c.again = false;
      if (!c.reader) c.reader = std::make_unique<RequestHeadReader>(max_body);
      c.open = true;
      await_request(c, now);
      epoll_event e{};
      e.events = EPOLLIN | EPOLLONESHOT;
      e.data.u64 = (std::uint64_t{c.generation} << 32) | slot;
      if (::epoll_ctl(epoll_fd, EPOLL_CTL_ADD, fd, &e) != 0) close_connection(c, slot);
    }
    if (!stopping) {
      epoll_event e{};
      e.events = EPOLLIN | EPOLLONESHOT;
      e.data.u64 = kListenTag;
      ::epoll_ctl(epoll_fd, EPOLL_CTL_MOD, listen_fd, &e);
    }
    wake_timer();
  }

  void wake_timer() {
    {
      std::lock_guard<std::mutex> lock(timer_mutex);
      ++accept_turns;
    }
    timer_wake.notify_one();
  }

  bool trusted(const std::string& address) const {
    return std::find(config.trusted_proxies.begin(), config.trusted_proxies.end(), address) !=
           config.trusted_proxies.end();
  }

  // Counts one more connection of ADDRESS (with SLOT, also a new connection, given a free slot); the refusal's
  // status, or 0.
  int admit(const std::string& address, bool total, std::uint32_t* slot = nullptr) {
    std::lock_guard<std::mutex> lock(counts_mutex);
    if (total) {
      std::lock_guard<std::mutex> slots_lock(slots_mutex);
      if (free_slots.empty() && used_slots >= static_cast<std::uint32_t>(config.max_connections)) return 503;
    }
    if (!address.empty()) {
      int& n = per_address[address];
      if (n >= config.connections_per_address) {
        if (n == 0) per_address.erase(address);
        return 429;
      }
      ++n;
    }
    if (total) *slot = take_slot();
    return 0;
  }

  std::uint32_t take_slot() {
    std::lock_guard<std::mutex> lock(slots_mutex);
    if (!free_slots.empty()) {
      std::uint32_t s = free_slots.back();
      free_slots.pop_back();
      return s;
    }
    std::uint32_t s = used_slots++;
    slots[s].store(new Connection);
    slot_count.store(used_slots, std::memory_order_release);
    return s;
  }

  void release_address(const std::string& address) {
    if (address.empty()) return;
    std::lock_guard<std::mutex> lock(counts_mutex);
    auto it = per_address.find(address);
    if (it != per_address.end() && --it->second <= 0) per_address.erase(it);
  }

  // The connection is free for its next request.
  void await_request(Connection& c, Clock::time_point now) {
    c.phase = Phase::kHead;
    c.header_deadline = now + seconds(config.header_timeout_seconds);
    c.idle_deadline = now + seconds(config.idle_timeout_seconds);
    c.request_started = false;
    c.continue_sent = false;
    c.reader->reset();
  }

  // With the connection's mutex held.
  void close_connection(Connection& c, std::uint32_t slot) {
    if (!c.open) return;
    c.open = false;
    ++c.generation;
    ::close(c.fd);
    c.fd = -1;
    release_request(c);
    if (!c.from_proxy) release_address(c.peer);
    c.in.clear();
    c.in.shrink_to_fit();
    c.out_head.clear();
    c.out_body.reset();
    std::lock_guard<std::mutex> lock(slots_mutex);
    free_slots.push_back(slot);
  }

  void release_request(Connection& c) {
    if (c.counted.empty()) return;
    release_address(c.counted);
    c.counted.clear();
  }

  // ---- reading and serving ----

  void drive(Connection& c, std::uint32_t slot, std::uint32_t events, Clock::time_point now, SecondTexts& texts) {
    switch (c.phase) {
      case Phase::kLinger:
        return drain(c, slot);
      case Phase::kWrite:
        if (!(events & (EPOLLOUT | EPOLLERR | EPOLLHUP))) return;
        if (!flush(c, slot, now)) return;
        if (c.phase == Phase::kLinger) return drain(c, slot);
        if (c.eof && c.in.empty()) return close_connection(c, slot);
        await_request(c, now);
        break;
      case Phase::kHead:
      case Phase::kBody:
        break;
    }
    read_some(c, slot);
    if (!c.open) return;
    serve(c, slot, now, texts);
    // A client that has closed its side and is not being answered: nothing more can come.
    if (c.open && c.eof && !c.again && (c.phase == Phase::kHead || c.phase == Phase::kBody)) close_connection(c, slot);
  }

  void read_some(Connection& c, std::uint32_t slot) {
    // Up to a bound: the head and body caps are checked as the bytes come.
    std::size_t limit =
        RequestHeadReader::kMaxRequestLine + RequestHeadReader::kMaxHeaderBytes + max_body + 2 * kReadChunk;
    char chunk[kReadChunk];
    while (!c.eof && c.in.size() < limit) {
      ssize_t n = ::recv(c.fd, chunk, sizeof chunk, 0);
      if (n > 0) {
        c.in.append(chunk, static_cast<std::size_t>(n));
        // Less than asked for: the socket is empty (and the connection, armed again, says when it is not).
        if (static_cast<std::size_t>(n) < kReadChunk) return;
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      if (n < 0) return close_connection(c, slot);
      c.eof = true;  // what it sent before is still answered
    }
  }

  void drain(Connection& c, std::uint32_t slot) {
    char sink[4096];
    for (;;) {
      ssize_t n = ::recv(c.fd, sink, sizeof sink, 0);
      if (n > 0) {
        c.lingered += static_cast<std::size_t>(n);
        if (c.lingered > kLingerBytes) return close_connection(c, slot);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno == EAGAIN) return;
      return close_connection(c, slot);
    }
  }

  // Serves the buffered requests, one after the other, the handler on this thread.
  void serve(Connection& c, std::uint32_t slot, Clock::time_point now, SecondTexts& texts) {
    for (int turn = 0; turn < kRequestsPerTurn; ++turn) {
      RequestHeadReader& reader = *c.reader;
      if (c.phase == Phase::kHead) {
        if (c.in.empty()) return;
        RequestHeadReader::State state = reader.feed(c.in);
        if (!c.request_started && reader.started()) {
          c.request_started = true;
          c.request_start = now;
        }
        if (state == RequestHeadReader::State::kIncomplete) return;
        if (state == RequestHeadReader::State::kError) {
          const RequestHead& h = reader.head();
          return refuse(c, slot, reader.error().status, reader.error().message, h.method.empty() ? nullptr : &h, now,
                        texts);
        }
        c.phase = Phase::kBody;
        c.deadline = now + seconds(config.body_timeout_seconds);
      }
      RequestHead& head = reader.head();
      std::size_t total = head.size + head.content_length;
      if (c.in.size() < total) {
        if (head.expect_continue && !c.continue_sent) {
          c.continue_sent = true;
          static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
          ssize_t n = ::send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL);
          if (n != static_cast<ssize_t>(sizeof kContinue - 1)) return close_connection(c, slot);
        }
        return;
      }
      Request request;
      if (!client_of(c, slot, head, request.client_address, now, texts)) return;
      request.method = std::move(head.method);
      request.path = std::move(head.target);
      request.headers = std::move(head.headers);
      request.body.assign(c.in, head.size, head.content_length);
      c.in.erase(0, total);
      bool keep_alive = head.keep_alive;
      HttpReply reply;
      try {
        reply = handler(request);
      } catch (const std::exception&) {
        reply = error_reply(500, "the server failed on this request");
      }
      now = Clock::now();
      log(texts, request.client_address, request.method, request.path, reply.status,
          reply.body ? reply.body->size() : 0, c.request_start);
      start_reply(c, reply, request.method == "HEAD", !keep_alive, now, texts);
      if (!flush(c, slot, now)) return;  // still writing, or closed
      if (c.phase == Phase::kLinger) return drain(c, slot);
      await_request(c, now);
    }
    c.again = !c.in.empty();
  }

  // The request's client address: the peer, or the one its trusted proxy names, counted against the cap.
  bool client_of(Connection& c, std::uint32_t slot, const RequestHead& head, std::string& client, Clock::time_point now,
                 SecondTexts& texts) {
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
        refuse(c, slot, 400, "X-Forwarded-For from the proxy holds something that is not an address", &head, now,
               texts);
        return false;
      }
      client = address;
      if (!trusted(address)) break;
    }
    if (int refused = admit(client, false)) {
      refuse(c, slot, refused, "too many connections from this address", &head, now, texts);
      return false;
    }
    c.counted = client;
    return true;
  }

  // ---- replying ----

  // Answers with an error and closes the connection once the answer is out.
  void refuse(Connection& c, std::uint32_t slot, int status, const std::string& message, const RequestHead* head,
              Clock::time_point now, SecondTexts& texts) {
    HttpReply r = error_reply(status, message);
    log(texts, c.counted.empty() ? c.peer : c.counted, head ? head->method : "-", head ? head->target : "-", status,
        r.body->size(), c.request_started ? c.request_start : now);
    start_reply(c, r, false, true, now, texts);
    if (flush(c, slot, now)) drain(c, slot);
  }

  std::string serialize(const HttpReply& r, bool close, SecondTexts& texts) {
    texts.update(std::time(nullptr));
    std::string h;
    h.reserve(192);
    h += "HTTP/1.1 ";
    h += std::to_string(r.status);
    h += ' ';
    h += reason(r.status);
    h += "\r\nDate: ";
    h += texts.http;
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

  void start_reply(Connection& c, const HttpReply& r, bool head_only, bool close, Clock::time_point now,
                   SecondTexts& texts) {
    c.out_head = serialize(r, close, texts);
    bool bodiless = head_only || r.status == 204 || r.status == 304;
    c.out_body = bodiless ? nullptr : r.body;
    c.out_sent = 0;
    c.close_after = close;
    c.phase = Phase::kWrite;
    c.deadline = now + seconds(config.write_timeout_seconds);
  }

  // Writes what the socket takes; true when the reply is out and the connection open (in kWrite still, or in
  // kLinger after a refusal: the caller moves it on).
  bool flush(Connection& c, std::uint32_t slot, Clock::time_point now) {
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
        c.unsent = send_queue(c.fd);
        return false;  // armed for EPOLLOUT, on the write deadline
      }
      if (n <= 0) {
        close_connection(c, slot);
        return false;
      }
      c.out_sent += static_cast<std::size_t>(n);
      c.deadline = now + seconds(config.write_timeout_seconds);  // a slow reader is fine, a stalled one is not
    }
    c.out_head.clear();
    c.out_body.reset();
    release_request(c);
    if (c.close_after) {
      // Half-close and drain what the client still sends, so that it reads the reply before the connection ends.
      ::shutdown(c.fd, SHUT_WR);
      c.phase = Phase::kLinger;
      c.deadline = now + kLinger;
      c.in.clear();
    }
    return true;
  }

  // ---- the timer thread: deadlines, the listener ----

  void time() {
    SecondTexts texts;
    bool idle = false;
    std::uint64_t seen = 0;
    while (!stopping) {
      {
        // With no connection open and nothing to log, nothing can run out: sleep until the next is accepted.
        std::unique_lock<std::mutex> lock(timer_mutex);
        if (idle)
          timer_wake.wait(lock, [&] { return stopping || accept_turns != seen; });
        else
          timer_wake.wait_for(lock, kSweepEvery, [&] { return stopping.load(); });
        seen = accept_turns;
      }
      if (stopping) break;
      idle = sweep(texts) == 0;
      if (listen_paused.exchange(false)) {
        std::this_thread::sleep_for(kSweepEvery);  // a moment for descriptors to be freed
        epoll_event e{};
        e.events = EPOLLIN | EPOLLONESHOT;
        e.data.u64 = kListenTag;
        ::epoll_ctl(epoll_fd, EPOLL_CTL_MOD, listen_fd, &e);
      }
    }
  }

  // Acts on the connections whose deadline has passed; how many connections are open (or held by workers).
  std::uint32_t sweep(SecondTexts& texts) {
    Clock::time_point now = Clock::now();
    std::uint32_t n = slot_count.load(std::memory_order_acquire), open = 0;
    for (std::uint32_t slot = 0; slot < n; ++slot) {
      Connection& c = *slots[slot].load();
      // A connection a worker holds is being served: it has no deadline then.
      std::unique_lock<std::mutex> lock(c.mutex, std::try_to_lock);
      if (!lock.owns_lock()) {
        ++open;
        continue;
      }
      if (!c.open) continue;
      ++open;
      if (now < c.next_deadline()) continue;
      switch (c.phase) {
        case Phase::kHead:
          // Nothing asked: close quietly. A request begun and not finished: say so.
          if (!c.request_started)
            close_connection(c, slot);
          else
            refuse(c, slot, 408, "the request head did not arrive in time", nullptr, now, texts);
          break;
        case Phase::kBody:
          refuse(c, slot, 408, "the request body did not arrive in time", &c.reader->head(), now, texts);
          break;
        case Phase::kWrite: {
          // The kernel calls a socket writable only once much of its queue is free: a client that took some of
          // it since has not stalled.
          int queued = send_queue(c.fd);
          if (queued >= 0 && queued < c.unsent) {
            c.unsent = queued;
            c.deadline = now + seconds(config.write_timeout_seconds);
            continue;
          }
          close_connection(c, slot);
          break;
        }
        case Phase::kLinger:
          close_connection(c, slot);
          break;
      }
      if (c.open) arm(c, slot);
    }
    return open;
  }

  // ---- the access log ----

  void log(SecondTexts& texts, const std::string& client, const std::string& method, const std::string& target,
           int status, std::size_t bytes, Clock::time_point start) {
    if (log_fd < 0) return;
    auto wall = std::chrono::system_clock::now();
    texts.update(std::chrono::system_clock::to_time_t(wall));
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count() % 1000;
    double duration = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    char stamp[48], tail[64];
    std::snprintf(stamp, sizeof stamp, "%s.%03dZ ", texts.iso, static_cast<int>(ms));
    std::snprintf(tail, sizeof tail, " %d %zu %.3fms\n", status, bytes, duration);
    std::size_t path = std::min(target.find('?'), target.size());
    bool wake;
    {
      std::lock_guard<std::mutex> lock(log_mutex);
      if (log_buffer.size() >= kLogMostPending) {
        ++dropped_lines;
        return;
      }
      // The first line of a batch starts the writer's 50 ms, and a full batch ends them.
      bool first = log_buffer.empty();
      log_buffer += stamp;
      log_buffer += client.empty() ? "-" : client;
      log_buffer += ' ';
      log_buffer += method;
      log_buffer += ' ';
      log_buffer.append(target, 0, path);
      log_buffer += tail;
      wake = first || log_buffer.size() > kLogBatch;
    }
    if (wake) log_wake.notify_one();
  }

  // The writer thread: batches of lines until the server stops, then what is left (as long as the log takes it).
  void write_log() {
    std::string lines;
    for (;;) {
      std::uint64_t dropped = 0;
      {
        std::unique_lock<std::mutex> lock(log_mutex);
        log_wake.wait(lock, [&] { return log_stopping || !log_buffer.empty(); });
        log_wake.wait_for(lock, kSweepEvery, [&] { return log_stopping || log_buffer.size() > kLogBatch; });
        lines.swap(log_buffer);
        dropped = std::exchange(dropped_lines, 0);
        if (lines.empty() && dropped == 0 && log_stopping) return;
      }
      if (dropped > 0)
        std::fprintf(stderr, "error: access log: %" PRIu64 " lines dropped: nothing read the log fast enough\n",
                     dropped);
      write_lines(lines);
      lines.clear();
    }
  }

  // Writes in pieces a pipe takes whole, each once the log can take it, so that the writer notices the stop; once
  // the server stops, a log that takes nothing for a second loses the rest.
  void write_lines(const std::string& lines) {
    std::size_t done = 0;
    int waited_ms = 0;
    while (done < lines.size()) {
      pollfd p{log_fd, POLLOUT, 0};
      int ready = ::poll(&p, 1, 100);
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0 || (ready > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL)))) return;
      if (ready == 0) {
        waited_ms += 100;
        if (log_stopping && waited_ms >= 1000) return;
        continue;
      }
      waited_ms = 0;
      ssize_t n = ::write(log_fd, lines.data() + done, std::min<std::size_t>(lines.size() - done, PIPE_BUF));
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) return;
      done += static_cast<std::size_t>(n);
    }
  }
};

HttpServer::HttpServer(HttpConfig config, std::size_t max_body, Handler handler, int access_log_fd)
    : shared_(std::make_unique<Shared>()) {
  shared_->config = std::move(config);
  shared_->max_body = max_body;
  shared_->handler = std::move(handler);
  shared_->log_fd = access_log_fd;
  shared_->slots =
      std::make_unique<std::atomic<Connection*>[]>(static_cast<std::size_t>(shared_->config.max_connections));
  shared_->epoll_fd = ::epoll_create1(EPOLL_CLOEXEC);
  shared_->wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (shared_->epoll_fd < 0 || shared_->wake_fd < 0) throw std::runtime_error("cannot make an epoll set");
  // Level-triggered and never consumed: once written, it wakes every worker for good.
  epoll_event e{};
  e.events = EPOLLIN;
  e.data.u64 = kWakeTag;
  ::epoll_ctl(shared_->epoll_fd, EPOLL_CTL_ADD, shared_->wake_fd, &e);
}

HttpServer::~HttpServer() {
  Shared& s = *shared_;
  std::uint32_t n = s.slot_count.load();
  for (std::uint32_t i = 0; i < n; ++i) {
    Connection* c = s.slots[i].load();
    if (c->open) ::close(c->fd);
    delete c;
  }
  if (s.listen_fd >= 0) ::close(s.listen_fd);
  ::close(s.wake_fd);
  ::close(s.epoll_fd);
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
  Shared& s = *shared_;
  if (s.listen_fd < 0) throw std::runtime_error("the server is not bound");
  // Enough descriptors for the connection cap.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    ::setrlimit(RLIMIT_NOFILE, &files);
  }
  epoll_event e{};
  e.events = EPOLLIN | EPOLLONESHOT;
  e.data.u64 = kListenTag;
  ::epoll_ctl(s.epoll_fd, EPOLL_CTL_ADD, s.listen_fd, &e);
  std::thread timer([&s] { s.time(); });
  std::thread log_writer;
  if (s.log_fd >= 0) log_writer = std::thread([&s] { s.write_log(); });
  std::vector<std::thread> workers;
  for (int i = 1; i < s.config.workers; ++i) workers.emplace_back([&s] { s.work(); });
  s.work();
  for (std::thread& t : workers) t.join();
  s.timer_wake.notify_all();
  timer.join();
  if (log_writer.joinable()) {
    {
      std::lock_guard<std::mutex> lock(s.log_mutex);
      s.log_stopping = true;
    }
    s.log_wake.notify_all();
    log_writer.join();
  }
}

void HttpServer::stop() {
  {
    std::lock_guard<std::mutex> lock(shared_->timer_mutex);
    shared_->stopping = true;
  }
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t n = ::write(shared_->wake_fd, &one, sizeof one);
  shared_->timer_wake.notify_all();
}

}  // namespace flick::services
