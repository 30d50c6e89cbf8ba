// flickgame-services — the leaderboard and achievement service over HTTP/JSON.
//
//   flickgame-services --listen 127.0.0.1:8080 --storage sqlite:/var/lib/flickgame-services/services.sqlite3
//                      [--config /etc/flickgame-services/services.json] [--content DIR] [--web DIR]
//   flickgame-services admin remove-player ID --config FILE --storage ADDRESS   (admin_command.h)
//
// Every API request goes to the same Dispatcher the game can run in-process; this program adds the socket
// (HttpServer: bounded, deadlined connections), the per-player submission limit and the HTTP settings of the
// config file, CORS for the config's origins, and optionally the promotion content and a static web folder.
// With --listen HOST:0 the system picks the port; the first line on standard output is "listening on HOST:PORT"
// either way, and the access log follows it there. SIGINT or SIGTERM stops it cleanly (exit 0); a bad command
// line, config or storage exits with 2.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <thread>

#include "admin_command.h"
#include "services/content_folder.h"
#include "services/cors_policy.h"
#include "services/dispatcher.h"
#include "services/http_server.h"
#include "services/static_folder.h"
#include "services/storage_address.h"

namespace {

using namespace flick::services;

constexpr const char* kDefaultConfig = "/etc/flickgame-services/services.json";

// The promotion content's paths: the sheet export and the file service's files.
bool is_content_path(const std::string& path) {
  return path.rfind("/spreadsheets/", 0) == 0 || path.rfind("/files/", 0) == 0;
}

bool is_api_path(const std::string& path) {
  return path.rfind("/v1/", 0) == 0 || path == "/v1" || path.rfind("/v1?", 0) == 0;
}

HttpReply reply_of(Response response) {
  HttpReply r;
  r.status = response.status;
  r.content_type = std::move(response.content_type);
  r.headers = std::move(response.headers);
  r.body = std::make_shared<const std::string>(std::move(response.body));
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // Answered before anything else is looked at.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("flickgame-services %s\n", FLICK_VERSION);
      return 0;
    }
  }
  // flickgame-services admin …: the operator's commands (admin_command.h).
  if (argc > 1 && std::string_view(argv[1]) == "admin") return run_admin(argc - 1, argv + 1);

  CLI::App app{"flickgame-services: the leaderboard and achievement service"};
  std::string listen = "127.0.0.1:8080";
  std::string storage_address = "sqlite::memory:";
  std::string config_path = kDefaultConfig;
  std::string content_folder;
  std::string web_folder;
  int threads = 0;
  bool version = false;  // answered above, listed here for --help
  app.add_flag("--version", version, "print the version and exit");
  app.add_option("--listen", listen, "HOST:PORT to listen on (port 0: any free port)");
  app.add_option("--storage", storage_address, "sqlite:PATH, sqlite::memory: or redis://HOST:PORT[/PREFIX]");
  app.add_option("--config", config_path, "the boards, achievements and HTTP settings (JSON)")->capture_default_str();
  app.add_option("--content", content_folder,
                 "also serve the promotion content of this folder (sheets/, files/) under /spreadsheets/ and /files/")
      ->check(CLI::ExistingDirectory);
  app.add_option("--web", web_folder, "also serve this folder's static files (the browser build) beside /v1/")
      ->check(CLI::ExistingDirectory);
  app.add_option("--threads", threads, "worker threads, in place of the config's http.workers")
      ->check(CLI::Range(1, 1024));
  StorageOptions storage_options;
  app.add_flag("--allow-volatile-redis", storage_options.allow_volatile_redis,
               "accept a Redis without appendonly yes (a restart of it loses acknowledged scores)");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp& e) {
    return app.exit(e);
  } catch (const CLI::ParseError& e) {
    app.exit(e);  // prints the message
    return 2;
  }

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
  std::unique_ptr<ContentFolder> content;
  std::unique_ptr<StaticFolder> web;
  try {
    config = load_config(config_path);
    if (threads > 0) config.http.workers = threads;
    if (!content_folder.empty()) content = std::make_unique<ContentFolder>(content_folder);
    if (!web_folder.empty()) web = std::make_unique<StaticFolder>(web_folder);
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
  CorsPolicy cors(config.http.cors_origins);

  // Block the stop signals in every thread; one thread waits for them and stops the server.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  auto handler = [&](const Request& in) {
    if (std::optional<HttpReply> preflight = cors.preflight(in)) return *preflight;
    HttpReply out;
    if (content && is_content_path(in.path))
      out = reply_of(content->handle(in));
    else if (web && !is_api_path(in.path))
      out = web->handle(in);
    else
      out = reply_of(dispatcher.handle(in));
    cors.decorate(in, out);
    return out;
  };
  HttpServer server(config.http, Dispatcher::kMaxBody, handler, STDOUT_FILENO);
  int bound = 0;
  try {
    bound = server.bind(host, port);
  } catch (const std::exception& e) {
    std::cerr << "error: " << e.what() << "\n";
    return 2;
  }
  std::printf("listening on %s:%d\n", host.c_str(), bound);
  std::fflush(stdout);

  std::thread stopper([&server, stop_signals] {
    int received = 0;
    sigwait(&stop_signals, &received);
    server.stop();
  });
  server.run();
  // Wakes the signal thread when the server ended on its own (a second stop is harmless).
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  return 0;
}
