#include "backends/local_play/embedded_play_service.h"

#include <optional>

#include "platform/http.h"
#include "platform/log.h"
#include "services/dispatcher.h"
#include "services/service_config.h"
#include "services/sqlite_storage.h"

namespace flick {

struct EmbeddedPlayService::State {
  bool tried = false;
  std::string fault;  // why the service could not be opened
  std::optional<services::ServiceConfig> config;
  std::unique_ptr<services::Storage> storage;
  std::unique_ptr<services::Dispatcher> dispatcher;
  Log* log = nullptr;
};

EmbeddedPlayService::EmbeddedPlayService(std::string config_path, std::string storage)
    : config_path_(std::move(config_path)), storage_(std::move(storage)), state_(std::make_shared<State>()) {}

EmbeddedPlayService::~EmbeddedPlayService() = default;

void EmbeddedPlayService::register_on(Http& http, Log& log) {
  state_->log = &log;
  std::weak_ptr<State> weak = state_;
  std::string config_path = config_path_, storage = storage_;
  http.register_embedded_handler("/v1/", [weak, config_path, storage](const EmbeddedRequest& r) -> EmbeddedResponse {
    auto s = weak.lock();
    if (!s) return {503, R"({"error": "the service has ended"})"};
    if (!s->tried) {
      s->tried = true;
      try {
        s->config = services::load_config(config_path);
        s->storage = services::open_sqlite_storage(storage);
        services::DispatcherOptions options;
        options.submissions_per_minute = 0;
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
    services::Request request{r.method, r.query.empty() ? r.path : r.path + "?" + r.query, {}, r.body};
    for (const HttpHeader& h : r.headers) request.headers.emplace_back(h.name, h.value);
    services::Response answer = s->dispatcher->handle(request);
    return {answer.status, answer.body};
  });
}

}  // namespace flick
