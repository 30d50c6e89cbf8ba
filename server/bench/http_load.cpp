// flickgame-services-http-load — measures the HTTP layer of a running flickgame-services on loopback.
//
//   flickgame-services-http-load --port PORT [--path /v1/boards] [--tokens FILE] [--clients 16] [--seconds 10]
//                                [--slow 64] [--slow-interval 1.0]
// Each client is a thread with one keep-alive connection from 127.0.0.2, sending one GET after the other; with
// --tokens every request carries a random token of the file. With --slow N, N further connections from 127.0.0.1
// each send one header line every --slow-interval seconds and never finish their request (a connection the
// server cuts is opened again), so the figures show what honest clients get while slow ones are held. Prints
// throughput, latency percentiles, errors, and how often the server cut a slow connection.
// Raw sockets, so that the client costs little beside the server it measures.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A TCP connection from SOURCE to 127.0.0.1:PORT, or -1.
int connect_from(const char* source, int port, int timeout_ms) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, source, &local.sin_addr);
  sockaddr_in remote{};
  remote.sin_family = AF_INET;
  remote.sin_port = htons(static_cast<std::uint16_t>(port));
  remote.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  timeval tv{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd, reinterpret_cast<sockaddr*>(&remote), sizeof remote) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

bool send_all(int fd, const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// Reads one response with a Content-Length body; its status, or 0 on a failure or a timeout.
int read_response(int fd, std::string& buffer) {
  std::size_t head_end;
  while ((head_end = buffer.find("\r\n\r\n")) == std::string::npos) {
    char chunk[4096];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return 0;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  int status = buffer.size() > 12 ? std::atoi(buffer.c_str() + 9) : 0;
  std::size_t length = 0;
  std::size_t at = buffer.find("\r\nContent-Length: ");
  if (at != std::string::npos && at < head_end) length = std::strtoul(buffer.c_str() + at + 18, nullptr, 10);
  std::size_t total = head_end + 4 + length;
  while (buffer.size() < total) {
    char chunk[4096];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return 0;
    buffer.append(chunk, static_cast<std::size_t>(n));
  }
  buffer.erase(0, total);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"flickgame-services-http-load: honest clients, with or without slow ones, against the HTTP layer"};
  int port = 0, clients = 16, slow = 0;
  double seconds = 10, slow_interval = 1.0;
  std::string path = "/v1/boards", tokens_path;
  app.add_option("--port", port)->required()->check(CLI::Range(1, 65535));
  app.add_option("--path", path, "the GET target of every honest request");
  app.add_option("--tokens", tokens_path, "bearer tokens, one a line: each request carries a random one");
  app.add_option("--clients", clients)->check(CLI::Range(1, 256));
  app.add_option("--seconds", seconds)->check(CLI::Range(0.1, 120.0));
  app.add_option("--slow", slow, "slow connections held beside the honest clients")->check(CLI::Range(0, 4096));
  app.add_option("--slow-interval", slow_interval, "seconds between a slow connection's header lines")
      ->check(CLI::Range(0.05, 60.0));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  signal(SIGPIPE, SIG_IGN);
  std::vector<std::string> tokens;
  if (!tokens_path.empty()) {
    std::ifstream in(tokens_path);
    for (std::string line; std::getline(in, line);)
      if (!line.empty()) tokens.push_back(line);
    if (tokens.empty()) {
      std::fprintf(stderr, "no tokens in %s\n", tokens_path.c_str());
      return 2;
    }
  }

  // The slow connections: one thread keeps all of them, each sending a line in turn.
  std::atomic<bool> stop_slow{false};
  std::atomic<long> slow_cut{0};
  std::atomic<int> slow_open{0};
  std::thread slow_thread([&] {
    if (slow == 0) return;
    std::vector<int> fds(static_cast<std::size_t>(slow), -1);
    auto open = [&](int& fd) {
      fd = connect_from("127.0.0.1", port, 2000);
      if (fd >= 0 && !send_all(fd, "GET /v1/boards HTTP/1.1\r\nHost: 127.0.0.1\r\n")) {
        ::close(fd);
        fd = -1;
      }
    };
    for (int& fd : fds) open(fd);
    long line = 0;
    while (!stop_slow) {
      int open_now = 0;
      for (int& fd : fds) {
        if (fd < 0) {
          open(fd);
          continue;
        }
        // A connection the server answered or closed counts as cut.
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 0) > 0 || !send_all(fd, "X-Slow-" + std::to_string(line) + ": 1\r\n")) {
          ++slow_cut;
          ::close(fd);
          open(fd);
        }
        if (fd >= 0) ++open_now;
      }
      slow_open = open_now;
      ++line;
      auto until =
          Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(slow_interval));
      while (!stop_slow && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (int fd : fds)
      if (fd >= 0) ::close(fd);
  });
  if (slow > 0) {
    auto deadline = Clock::now() + std::chrono::seconds(5);
    while (slow_open < slow && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }

  std::vector<std::vector<double>> latencies(static_cast<std::size_t>(clients));
  std::atomic<long> errors{0};
  Clock::time_point start = Clock::now();
  Clock::time_point stop = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  auto client_loop = [&](int index) {
    std::mt19937 random(static_cast<unsigned>(index) * 7919u + 1u);
    std::vector<double>& mine = latencies[static_cast<std::size_t>(index)];
    mine.reserve(400'000);
    int fd = -1;
    std::string buffer;
    while (Clock::now() < stop) {
      Clock::time_point sent = Clock::now();
      if (fd < 0) {
        fd = connect_from("127.0.0.2", port, 10000);
        buffer.clear();
      }
      std::string request = "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
      if (!tokens.empty())
        request += "Authorization: Bearer " +
                   tokens[std::uniform_int_distribution<std::size_t>(0, tokens.size() - 1)(random)] + "\r\n";
      request += "\r\n";
      int status = fd >= 0 && send_all(fd, request) ? read_response(fd, buffer) : 0;
      mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
      if (status != 200) {
        ++errors;
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (status == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (fd >= 0) ::close(fd);
  };
  std::vector<std::thread> pool;
  for (int c = 0; c < clients; ++c) pool.emplace_back(client_loop, c);
  for (std::thread& t : pool) t.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  stop_slow = true;
  slow_thread.join();

  std::vector<double> all;
  for (const auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  std::sort(all.begin(), all.end());
  auto percentile = [&](double p) {
    return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<std::size_t>(p * all.size()))];
  };
  std::printf(
      "%3d clients, %4d slow: %8zu requests %8.0f /s  p50 %7.3f ms  p99 %7.3f ms  max %8.3f ms  errors %ld  slow "
      "connections cut %ld\n",
      clients, slow, all.size(), all.size() / elapsed, percentile(0.50), percentile(0.99),
      all.empty() ? 0.0 : all.back(), errors.load(), slow_cut.load());
  return errors.load() == 0 ? 0 : 1;
}
