// http_test_support.h — what the HTTP layer's tests speak through: raw loopback sockets (exact bytes out, replies
// read as they come, from any 127.0.0.x address) and a flickgame-services process started on a config made for
// the test, whose standard output (the access log) is collected as it is written.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace flick::services::testing {

using SteadyClock = std::chrono::steady_clock;

struct RawReply {
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;

  // The first header of that name (any case), or "".
  std::string header(const std::string& name) const {
    for (const auto& [n, v] : headers) {
      if (n.size() != name.size()) continue;
      bool same = true;
      for (std::size_t i = 0; i < n.size() && same; ++i) same = std::tolower(n[i]) == std::tolower(name[i]);
      if (same) return v;
    }
    return "";
  }
  // The body's "error" text when it is the JSON error object, else "".
  std::string json_error() const {
    nlohmann::json j = nlohmann::json::parse(body, nullptr, false);
    return j.is_object() && j.contains("error") && j["error"].is_string() ? j["error"].get<std::string>() : "";
  }
};

// One TCP connection to 127.0.0.1:PORT from a loopback address of the test's choice.
class RawConnection {
 public:
  // RECEIVE_BUFFER: the socket's receive buffer in bytes (0: the system's, which grows as it likes).
  explicit RawConnection(int port, const char* from = "127.0.0.1", int receive_buffer = 0) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (receive_buffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in remote{};
    remote.sin_family = AF_INET;
    remote.sin_port = htons(static_cast<std::uint16_t>(port));
    remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd_, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
      ::close(fd_);
      fd_ = -1;
    }
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  RawConnection(const RawConnection&) = delete;
  RawConnection& operator=(const RawConnection&) = delete;
  RawConnection(RawConnection&& o) noexcept : fd_(o.fd_), in_(std::move(o.in_)), closed_(o.closed_) { o.fd_ = -1; }

  bool ok() const { return fd_ >= 0; }

  bool send(const std::string& bytes) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (n <= 0) return false;
      done += static_cast<std::size_t>(n);
    }
    return fd_ >= 0;
  }

  // One reply framed by its Content-Length (none for 1xx, 204, 304 or a HEAD's), or nullopt when the
  // connection closed or nothing complete came within TIMEOUT seconds.
  std::optional<RawReply> read_reply(double timeout, bool head_request = false) {
    auto deadline =
        SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(timeout));
    for (;;) {
      if (std::optional<RawReply> r = take_reply(head_request)) return r;
      if (closed_ || !fill(deadline)) return std::nullopt;
    }
  }

  // True when the server closes the connection within TIMEOUT seconds; replies that come first are kept.
  bool closes_within(double timeout) {
    auto deadline =
        SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(timeout));
    while (!closed_)
      if (!fill(deadline)) return closed_;
    return true;
  }

  // Reads and drops up to N bytes (fewer when the connection closes or TIMEOUT seconds pass); how many.
  std::size_t skip(std::size_t n, double timeout) {
    auto deadline =
        SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(timeout));
    std::size_t skipped = 0;
    while (skipped < n && !closed_) {
      if (in_.empty() && !fill(deadline)) break;
      std::size_t take = std::min(n - skipped, in_.size());
      in_.erase(0, take);
      skipped += take;
    }
    return skipped;
  }

  // Bytes received and not taken as a reply.
  const std::string& unread() const { return in_; }
  int fd() const { return fd_; }

 private:
  // Reads once; false at the deadline.
  bool fill(SteadyClock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    if (left <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) return false;
    char chunk[16384];
    ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0)
      closed_ = true;
    else
      in_.append(chunk, static_cast<std::size_t>(n));
    return true;
  }

  std::optional<RawReply> take_reply(bool head_request) {
    std::size_t end = in_.find("\r\n\r\n");
    if (end == std::string::npos) return std::nullopt;
    RawReply r;
    std::istringstream lines(in_.substr(0, end));
    std::string line;
    std::getline(lines, line);
    if (line.size() < 12 || line.rfind("HTTP/1.1 ", 0) != 0) return std::nullopt;
    r.status = std::atoi(line.c_str() + 9);
    while (std::getline(lines, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      std::size_t colon = line.find(':');
      if (colon == std::string::npos) continue;
      std::size_t v = line.find_first_not_of(' ', colon + 1);
      r.headers.emplace_back(line.substr(0, colon), v == std::string::npos ? "" : line.substr(v));
    }
    std::size_t length = 0;
    bool bodiless = head_request || r.status < 200 || r.status == 204 || r.status == 304;
    if (!bodiless && !r.header("Content-Length").empty()) length = std::stoul(r.header("Content-Length"));
    if (in_.size() < end + 4 + length) return std::nullopt;
    r.body = in_.substr(end + 4, length);
    in_.erase(0, end + 4 + length);
    return r;
  }

  int fd_ = -1;
  std::string in_;
  bool closed_ = false;
};

// A whole request: one GET (or BODY as a POST) on a fresh connection; its reply.
inline std::optional<RawReply> raw_request(int port, const std::string& bytes, double timeout = 5,
                                           const char* from = "127.0.0.1") {
  RawConnection c(port, from);
  if (!c.send(bytes)) return std::nullopt;
  return c.read_reply(timeout);
}

// "CLIENT METHOD PATH STATUS" of an access-log line "TIME CLIENT METHOD PATH STATUS BYTES DURATION" that is
// well formed (TIME as 2026-01-31T12:00:00.123Z, BYTES digits, DURATION as 0.215ms), else "".
inline std::string log_fields(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> f;
  for (std::string w; in >> w;) f.push_back(w);
  if (f.size() != 7) return "";
  auto digits = [](const std::string& s, std::size_t from, std::size_t n) {
    if (s.size() < from + n) return false;
    for (std::size_t i = from; i < from + n; ++i)
      if (s[i] < '0' || s[i] > '9') return false;
    return true;
  };
  const std::string& t = f[0];
  bool time = t.size() == 24 && digits(t, 0, 4) && t[4] == '-' && digits(t, 5, 2) && t[7] == '-' && digits(t, 8, 2) &&
              t[10] == 'T' && digits(t, 11, 2) && t[13] == ':' && digits(t, 14, 2) && t[16] == ':' &&
              digits(t, 17, 2) && t[19] == '.' && digits(t, 20, 3) && t[23] == 'Z';
  const std::string& d = f[6];
  std::size_t dot = d.find('.');
  bool duration = dot != std::string::npos && dot > 0 && digits(d, 0, dot) && d.size() == dot + 6 &&
                  digits(d, dot + 1, 3) && d.compare(dot + 4, 2, "ms") == 0;
  if (!time || !duration || !digits(f[5], 0, f[5].size()) || f[5].empty() || !digits(f[4], 0, 3) || f[4].size() != 3)
    return "";
  return f[1] + " " + f[2] + " " + f[3] + " " + f[4];
}

inline std::string make_temp_dir() {
  char pattern[] = "/tmp/flick-http-test-XXXXXX";
  const char* made = ::mkdtemp(pattern);
  return made ? made : "";
}

inline void remove_tree(const std::string& path) {
  if (path.rfind("/tmp/flick-http-test-", 0) != 0) return;
  std::string command = "rm -rf '" + path + "'";
  [[maybe_unused]] int rc = std::system(command.c_str());
}

// A config file of the game's boards (server/services.json) with HTTP settings of the test's choice.
inline std::string write_config(const std::string& dir, const nlohmann::json& http) {
  std::ifstream in(FLICK_SERVICES_CONFIG);
  nlohmann::json config = nlohmann::json::parse(in);
  if (!http.empty()) config["http"] = http;
  std::string path = dir + "/services.json";
  std::ofstream(path) << config.dump(2);
  return path;
}

// flickgame-services started from an argument vector (no shell); its standard output collected by a thread.
class ServiceProcess {
 public:
  ServiceProcess() = default;
  ~ServiceProcess() { stop(); }
  ServiceProcess(const ServiceProcess&) = delete;
  ServiceProcess& operator=(const ServiceProcess&) = delete;

  // Starts ARGV and waits for its "listening on HOST:PORT" line; the port, or 0.
  int start(const std::vector<std::string>& argv) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return 0;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(fds[1], STDOUT_FILENO);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    reader_ = std::thread([this, fd = fds[0]] {
      std::string partial;
      char chunk[4096];
      ssize_t n;
      while ((n = ::read(fd, chunk, sizeof chunk)) > 0) {
        partial.append(chunk, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = partial.find('\n')) != std::string::npos) {
          std::lock_guard<std::mutex> lock(mutex_);
          lines_.push_back(partial.substr(0, nl));
          partial.erase(0, nl + 1);
        }
      }
      ::close(fd);
    });
    std::string first;
    if (!wait_for([&](const std::string& l) { return l.rfind("listening on ", 0) == 0 ? (first = l, true) : false; },
                  10))
      return 0;
    port_ = std::atoi(first.c_str() + first.rfind(':') + 1);
    return port_;
  }

  int port() const { return port_; }

  std::vector<std::string> lines() {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }

  // Waits up to TIMEOUT seconds for a line of standard output that PRED takes.
  bool wait_for(const std::function<bool(const std::string&)>& pred, double timeout) {
    auto deadline =
        SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(timeout));
    std::size_t seen = 0;
    while (SteadyClock::now() < deadline) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        for (; seen < lines_.size(); ++seen)
          if (pred(lines_[seen])) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // SIGTERM, then the exit status (SIGKILL after 5 s); -1 when it was not running.
  int stop() {
    int status = -1;
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      auto deadline = SteadyClock::now() + std::chrono::seconds(5);
      while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (SteadyClock::now() > deadline) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      pid_ = -1;
    }
    if (reader_.joinable()) reader_.join();
    return status;
  }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::thread reader_;
  std::mutex mutex_;
  std::vector<std::string> lines_;
};

// flickgame-services on 127.0.0.1:0 with the game's boards and the given HTTP settings, and further arguments.
struct TestService {
  std::string dir = make_temp_dir();
  ServiceProcess process;
  int port = 0;

  explicit TestService(const nlohmann::json& http = nlohmann::json::object(),
                       const std::vector<std::string>& extra = {}) {
    std::vector<std::string> argv = {FLICK_SERVICES_BINARY, "--listen", "127.0.0.1:0", "--config",
                                     write_config(dir, http)};
    argv.insert(argv.end(), extra.begin(), extra.end());
    port = process.start(argv);
  }
  ~TestService() {
    process.stop();
    remove_tree(dir);
  }
};

}  // namespace flick::services::testing
