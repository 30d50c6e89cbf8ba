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
#include <filesystem>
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

  // `quiet`: the child's standard output goes to /dev/null instead of the pipe; `with_errors`: its standard error
  // goes to the pipe too.
  bool start(const std::vector<std::string>& argv, bool quiet = false, bool with_errors = false) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    pid_ = ::fork();
    if (pid_ == 0) {
      int out = quiet ? ::open("/dev/null", O_WRONLY) : fds[1];
      ::dup2(out, STDOUT_FILENO);
      if (with_errors) ::dup2(fds[1], STDERR_FILENO);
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

  // SIGKILL, and waits for it.
  void kill() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    exit_status_ = status;
    pid_ = -1;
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

// redis-server on 127.0.0.1; port() is 0 when it could not be started. Volatile (nothing saved), or durable: started
// with the shipped server/redis.conf (the append-only file, flushed each second) in a folder of its own, so that it
// can be killed and started again on the same port with its data.
class RedisServer {
 public:
  static std::string binary() { return find_on_path("redis-server"); }

  explicit RedisServer(bool durable = false) : durable_(durable) {
    if (durable_) {
      char folder[] = "/tmp/flickredis-XXXXXX";
      if (!::mkdtemp(folder)) return;
      folder_ = folder;
    }
    // The port is picked free and then handed to redis-server: retry if another program took it in between.
    for (int attempt = 0; attempt < 5 && port_ == 0; ++attempt)
      if (launch(free_loopback_port())) break;
  }
  ~RedisServer() {
    if (child_) child_->stop();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }

  int port() const { return port_; }

  // kill -9: no chance to write anything more.
  void kill() {
    if (child_) child_->kill();
  }
  // Starts it again on the same port (a durable one reads its append-only file back); false when it does not
  // answer PING within 10 s.
  bool restart() {
    if (child_) child_->stop();
    int port = port_;
    port_ = 0;
    return launch(port);
  }

 private:
  bool launch(int port) {
    std::string exe = binary();
    if (exe.empty()) return false;
    std::vector<std::string> argv = {exe};
    if (durable_) {
      argv.insert(argv.end(), {FLICK_REDIS_CONF, "--dir", folder_});
    } else {
      argv.insert(argv.end(), {"--save", "", "--appendonly", "no", "--dir", "/tmp"});
    }
    argv.insert(argv.end(),
                {"--port", std::to_string(port), "--bind", "127.0.0.1", "--daemonize", "no", "--loglevel", "warning"});
    child_ = std::make_unique<Child>();
    child_->start(argv, true);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline && child_->running()) {
      if (answers_ping(port)) {
        port_ = port;
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    child_->stop();
    return false;
  }

  // True once the server answers "+PONG" (while it reads its data back it answers LOADING).
  static bool answers_ping(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    bool ok = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
      timeval timeout{1, 0};
      ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
      const char ping[] = "PING\r\n";
      char reply[16] = {};
      ok = ::send(fd, ping, sizeof ping - 1, MSG_NOSIGNAL) == sizeof ping - 1 &&
           ::recv(fd, reply, 7, MSG_WAITALL) == 7 && std::string(reply, 7) == "+PONG\r\n";
    }
    ::close(fd);
    return ok;
  }

  bool durable_;
  std::string folder_;
  std::unique_ptr<Child> child_;
  int port_ = 0;
};

}  // namespace flick::services::testing
