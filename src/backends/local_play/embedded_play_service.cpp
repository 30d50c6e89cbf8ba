/*
 * Answers the HTTP layer's embedded "/v1/" requests from a dispatcher running in this process.
 * register_on installs a handler that holds only a weak reference to the shared State; the first
 * request loads the config, opens the store and builds the dispatcher there, and later ones reuse
 * it. Each request is put into the dispatcher's form, and the status and body of its answer are
 * handed back. An exception while starting becomes a stored fault and a 503.
 */
#include "backends/local_play/embedded_play_service.h"

#include <optional>
#include <stdexcept>
#include <string_view>

#include "platform/core/log.h"
#include "platform/net/http.h"
#include "platform/system/user_dirs.h"
#include "services/dispatcher.h"
#include "services/service_config.h"
#include "services/sqlite_storage.h"

namespace flick {

struct EmbeddedPlayService::State {
  bool tried = false;
  std::string fault;  // why the service could not be opened
  // Members end in reverse order: the dispatcher goes before the storage and config it was built
  // from, so keep this order.
  std::optional<services::ServiceConfig> config;
  std::unique_ptr<services::Storage> storage;
  std::unique_ptr<services::Dispatcher> dispatcher;
  Log* log = nullptr;
};

EmbeddedPlayService::EmbeddedPlayService(std::string config_path, std::string storage, bool default_place)
    : config_path_(std::move(config_path)),
      storage_(std::move(storage)),
      default_place_(default_place),
      state_(std::make_shared<State>()) {}

namespace {

constexpr std::string_view kSqliteScheme = "sqlite:";

// Opens the service's store; an SQLite file is the user's alone (see the header).
std::unique_ptr<services::Storage> open_private_storage(const std::string& storage, bool default_place) {
  std::string_view rest = std::string_view(storage).substr(0, kSqliteScheme.size()) == kSqliteScheme
                              ? std::string_view(storage).substr(kSqliteScheme.size())
                              : std::string_view();
  // Memory, a bare "sqlite:" and other schemes name no file to guard and go to the storage library
  // as they stand.
  if (rest.empty() || rest == ":memory:") return services::open_sqlite_storage(storage);
  const std::string path(rest);
  PrivateFile own;
  std::string error;
  if (!own.open(path, default_place, &error)) throw std::runtime_error(error);
  std::unique_ptr<services::Storage> opened = services::open_sqlite_storage(storage);
  if (!own.narrow(&error)) throw std::runtime_error(error);
  // SQLite keeps recent writes in PATH-wal, so the companion files are narrowed like the store
  // itself.
  for (const char* companion : {"-wal", "-shm"}) narrow_if_own_file(path + companion);
  return opened;
}

}  // namespace

EmbeddedPlayService::~EmbeddedPlayService() = default;

void EmbeddedPlayService::register_on(Http& http, Log& log) {
  state_->log = &log;
  std::weak_ptr<State> weak = state_;
  std::string config_path = config_path_, storage = storage_;
  bool default_place = default_place_;
  http.register_embedded_handler(
      "/v1/", [weak, config_path, storage, default_place](const EmbeddedRequest& r) -> EmbeddedResponse {
        auto s = weak.lock();
        if (!s) return {503, R"({"error": "the service has ended"})"};
        if (!s->tried) {
          // Set before the attempt: a failed start is not repeated, and later requests report the
          // same stored fault.
          s->tried = true;
          try {
            s->config = services::load_config(config_path);
            s->storage = open_private_storage(storage, default_place);
            services::DispatcherOptions options;
            options.submissions_per_minute = 0;
            // Weak again: State owns the dispatcher, and a shared reference held in its options
            // could keep State alive for good.
            options.error_log = [weak](const std::string& line) {
              if (auto st = weak.lock(); st && st->log) st->log->error("play service: " + line);
            };
            s->dispatcher = std::make_unique<services::Dispatcher>(*s->config, *s->storage, options);
          } catch (const std::exception& e) {
            s->fault = e.what();
          }
        }
        if (!s->dispatcher) {
          if (s->log) s->log->error("play service: cannot start the embedded service: " + s->fault);
          return {503, R"({"error": "the embedded service is not available"})"};
        }
        // The dispatcher takes path and query as one target: PATH and "limit=10" become
        // "PATH?limit=10".
        services::Request request{r.method, r.query.empty() ? r.path : r.path + "?" + r.query, {}, r.body};
        for (const HttpHeader& h : r.headers) request.headers.emplace_back(h.name, h.value);
        services::Response answer = s->dispatcher->handle(request);
        return {answer.status, answer.body};
      });
}

}  // namespace flick
