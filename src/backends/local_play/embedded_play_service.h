// embedded_play_service.h — the leaderboard service run in-process: the service's own request
// handler (the library of server/) answering the HTTP layer's embedded origin, with no socket and
// no submission limit.
//
// The store is opened on the first request, so a run that never reaches the service (its
// requests go to another server, or none are made) opens and makes nothing: an SQLite file (one
// process at a time, as the preference store) or memory. The file holds hashes of the install's
// secret and tokens: it is made open to the user alone (0600), and one that was there is narrowed
// only once it has opened as the service's store. A store or config that cannot be opened is one
// error line per request and a 503 answer; the game goes on signed out.
#pragma once

#include <memory>
#include <string>

namespace flick {

class Http;
class Log;

class EmbeddedPlayService {
 public:
  // `config_path`: the service's config file (boards and achievements); `storage`: "sqlite:PATH"
  // or "sqlite::memory:". With `default_place` (PATH is the game's own, beside its default
  // preference store) a symbolic link at PATH is refused.
  EmbeddedPlayService(std::string config_path, std::string storage, bool default_place = false);
  ~EmbeddedPlayService();
  EmbeddedPlayService(const EmbeddedPlayService&) = delete;
  EmbeddedPlayService& operator=(const EmbeddedPlayService&) = delete;

  // Answers "/v1/" under the embedded origin for `http` (errors go to `log`).
  void register_on(Http& http, Log& log);

  const std::string& storage() const { return storage_; }

  struct State;

 private:
  std::string config_path_;
  std::string storage_;
  bool default_place_ = false;
  std::shared_ptr<State> state_;
};

}  // namespace flick
