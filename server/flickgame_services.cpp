// flickgame-services — the leaderboard and achievement service over HTTP/JSON.
//
//   flickgame-services --listen 127.0.0.1:8080 --storage sqlite:/var/lib/flick/services.sqlite3 --config FILE
//   flickgame-services admin remove-player ID --config FILE --storage ADDRESS   (admin_command.h)
//
// Every request goes to the same Dispatcher the game can run in-process; this program adds the socket, a thread
// pool, and the per-player submission limit from the config file. With --listen HOST:0 the system picks the port;
// the first line on standard output is "listening on HOST:PORT" either way. SIGINT or SIGTERM stops it cleanly.
#include <httplib.h>
#include <signal.h>

#include <CLI/CLI.hpp>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "admin_command.h"
#include "services/content_folder.h"
#include "services/dispatcher.h"
#include "services/storage_address.h"

namespace {

using namespace flick::services;

// The promotion content's paths: the sheet export and the file service's files.
bool is_content_path(const std::string& path) {
  return path.rfind("/spreadsheets/", 0) == 0 || path.rfind("/files/", 0) == 0;
}

void serve(const Dispatcher& dispatcher, const ContentFolder* content, const httplib::Request& in,
           httplib::Response& out) {
  Request request;
  request.method = in.method;
  request.path = in.target.empty() ? in.path : in.target;
  for (const auto& [name, value] : in.headers) request.headers.emplace_back(name, value);
  request.body = in.body;
  request.client_address = in.remote_addr;
  Response response = content && is_content_path(request.path) ? content->handle(request) : dispatcher.handle(request);
  out.status = response.status;
  for (const auto& [name, value] : response.headers) out.set_header(name, value);
  out.set_content(response.body, response.content_type);
}

}  // namespace

int main(int argc, char** argv) {
  // flickgame-services admin …: the operator's commands (admin_command.h).
  if (argc > 1 && std::string_view(argv[1]) == "admin") return run_admin(argc - 1, argv + 1);
  CLI::App app{"flickgame-services: the leaderboard and achievement service"};
  std::string listen = "127.0.0.1:8080";
  std::string storage_address = "sqlite::memory:";
  std::string config_path;
  std::string content_folder;
  int threads = 32;
  app.add_option("--listen", listen, "HOST:PORT to listen on (port 0: any free port)");
  app.add_option("--storage", storage_address, "sqlite:PATH, sqlite::memory: or redis://HOST:PORT[/PREFIX]");
  app.add_option("--config", config_path, "the boards and achievements (JSON)")->required();
  app.add_option("--content", content_folder,
                 "also serve the promotion content of this folder (sheets/, files/) under /spreadsheets/ and /files/")
      ->check(CLI::ExistingDirectory);
  app.add_option("--threads", threads, "worker threads (each serves one connection at a time)")
      ->check(CLI::Range(1, 1024));
  StorageOptions storage_options;
  app.add_flag("--allow-volatile-redis", storage_options.allow_volatile_redis,
               "accept a Redis without appendonly yes (a restart of it loses acknowledged scores)");
  CLI11_PARSE(app, argc, argv);

  std::size_t colon = listen.rfind(':');
  int port = -1;
  if (colon != std::string::npos) {
    auto [end, ec] = std::from_chars(listen.data() + colon + 1, listen.data() + listen.size(), port);
    if (ec != std::errc() || end != listen.data() + listen.size()) port = -1;
  }
  if (colon == std::string::npos || colon == 0 || port < 0 || port > 65535) {
    std::cerr << "--listen: expected HOST:PORT, got \"" << listen << "\"\n";
    return 2;
  }
  std::string host = listen.substr(0, colon);

  ServiceConfig config;
  std::unique_ptr<Storage> storage;
  try {
    config = load_config(config_path);
    storage_options.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    storage = open_storage(storage_address, storage_options);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 2;
  }
  DispatcherOptions options;
  options.submissions_per_minute = config.submissions_per_minute;
  options.sign_ins_per_minute = config.sign_ins_per_minute;
  options.new_players_per_hour = config.new_players_per_hour;
  options.error_log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
  Dispatcher dispatcher(config, *storage, options);

  // Block the stop signals in every thread; one thread waits for them and stops the server.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  httplib::Server server;
  server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
  // Bodies above the API's 4 KiB are read (up to this cap) so that the dispatcher answers them in JSON.
  server.set_payload_max_length(64 * 1024);
  server.set_keep_alive_max_count(10000);
  server.set_tcp_nodelay(true);
  server.set_read_timeout(10, 0);
  server.set_write_timeout(10, 0);
  std::unique_ptr<ContentFolder> content;
  if (!content_folder.empty()) content = std::make_unique<ContentFolder>(content_folder);
  auto handler = [&dispatcher, &content](const httplib::Request& in, httplib::Response& out) {
    serve(dispatcher, content.get(), in, out);
  };
  server.Get(".*", handler);
  server.Post(".*", handler);
  server.Put(".*", handler);
  server.Delete(".*", handler);
  server.Patch(".*", handler);
  server.Options(".*", handler);

  int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
  if (bound <= 0) {
    std::cerr << "error: cannot listen on " << listen << "\n";
    return 2;
  }
  std::printf("listening on %s:%d\n", host.c_str(), bound);
  std::fflush(stdout);

  std::atomic<bool> done{false};
  std::thread stopper([&server, &done, stop_signals] {
    int received = 0;
    sigwait(&stop_signals, &received);
    // A signal right at start-up may come before the server runs: wait for it to run (or to have ended).
    while (!done && !server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.stop();
  });
  bool ok = server.listen_after_bind();
  done = true;
  // Wakes the signal thread when the server ended on its own (a second stop is harmless).
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return ok ? 0 : 1;
}
