// service_processes.h — the programs the service's tests start and stop themselves: a throwaway redis-server
// and the flickgame-services executable, both on 127.0.0.1 with ports the system hands out.
#pragma once

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace flick::services::testing {

// A loopback port that was free a moment ago.
inline int free_loopback_port() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  socklen_t length = sizeof address;
  int port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

inline bool port_accepts(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

// The first executable of that name on PATH, or "".
inline std::string find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t begin = 0;
  while (begin <= dirs.size()) {
    std::size_t end = dirs.find(':', begin);
    std::string dir = dirs.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    if (end == std::string::npos) break;
    begin = end + 1;
  }
  return "";
}

// A child process started from an argument vector (no shell), its standard output readable through a pipe.
class Child {
 public:
  Child() = default;
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { stop(); }

  // `quiet`: the child's standard output goes to /dev/null instead of the pipe.
  bool start(const std::vector<std::string>& argv, bool quiet = false) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      int out = quiet ? ::open("/dev/null", O_WRONLY) : fds[1];
      ::dup2(out, STDOUT_FILENO);
      ::close(fds[0]);
      ::close(fds[1]);
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::close(fds[1]);
    out_ = ::fdopen(fds[0], "r");
    return pid_ > 0;
  }

  // One line of the child's standard output (without the line feed), or nullopt at its end.
  std::optional<std::string> read_line() {
    if (!out_) return std::nullopt;
    char buffer[512];
    if (!std::fgets(buffer, sizeof buffer, out_)) return std::nullopt;
    std::string line = buffer;
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }

  bool running() {
    if (pid_ <= 0) return false;
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      exit_status_ = status;
      pid_ = -1;
      return false;
    }
    return true;
  }

  // As stop(), leaving what the child wrote readable with read_line().
  int stop_keeping_output() {
    std::FILE* out = out_;
    out_ = nullptr;
    int status = stop();
    out_ = out;
    return status;
  }

  // SIGTERM, then the exit status (SIGKILL after 5 s). -1 when it was not running.
  int stop() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      int status = 0;
      while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      exit_status_ = status;
      pid_ = -1;
    }
    if (out_) {
      std::fclose(out_);
      out_ = nullptr;
    }
    return exit_status_;
  }

 private:
  pid_t pid_ = -1;
  std::FILE* out_ = nullptr;
  int exit_status_ = -1;
};

// redis-server on 127.0.0.1 with nothing saved to disk; port() is 0 when it could not be started.
class RedisServer {
 public:
  static std::string binary() { return find_on_path("redis-server"); }

  RedisServer() {
    std::string exe = binary();
    if (exe.empty()) return;
    // The port is picked free and then handed to redis-server: retry if another program took it in between.
    for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt) {
      int port = free_loopback_port();
      child_ = std::make_unique<Child>();
      child_->start({exe, "--port", std::to_string(port), "--bind", "127.0.0.1", "--save", "", "--appendonly", "no",
                     "--daemonize", "no", "--loglevel", "warning", "--dir", "/tmp"},
                    true);
      auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (std::chrono::steady_clock::now() < deadline && child_->running()) {
        if (port_accepts(port)) {
          port_ = port;
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (port_ == 0) child_->stop();
    }
  }
  ~RedisServer() {
    if (child_) child_->stop();
  }

  int port() const { return port_; }

 private:
  std::unique_ptr<Child> child_;
  int port_ = 0;
};

}  // namespace flick::services::testing
