// sqlite_storage.h — the service's store in one SQLite file (WAL) or in memory, for a server on one machine.
//
// Each thread borrows a connection from a small pool, so readers run side by side under WAL; the in-memory
// database has one connection that the threads take turns on. Writes take turns within the process, so that
// they queue on a mutex instead of in SQLite's busy handler (which sleeps in steps of milliseconds). A player's rank is
// an indexed count: the index (board, score, player) answers "how many bests are above this one" and the top of a board
// without touching the table. All SQL is fixed text with bound parameters.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/storage.h"

struct sqlite3;

namespace flick::services {

class SqliteStorage final : public Storage {
 public:
  // `path` is a file name or ":memory:". Throws StorageError when the file cannot be opened or set up.
  explicit SqliteStorage(const std::string& path);
  ~SqliteStorage() override;
  SqliteStorage(const SqliteStorage&) = delete;
  SqliteStorage& operator=(const SqliteStorage&) = delete;

  PlayerRecord create_player_if_absent(const PlayerRecord& player) override;
  std::optional<PlayerRecord> find_player(std::string_view player_id) override;
  void set_display_name(std::string_view player_id, std::string_view name) override;
  void replace_token(std::string_view player_id, std::string_view token_hash) override;
  std::optional<std::string> player_for_token(std::string_view token_hash) override;
  Standing submit_best(std::string_view board, std::string_view player_id, std::int64_t score) override;
  std::optional<Standing> standing(std::string_view board, std::string_view player_id) override;
  std::vector<ScoreRow> top(std::string_view board, int count) override;
  Unlocked unlock(std::string_view player_id, std::string_view achievement, std::int64_t now) override;
  std::vector<UnlockRow> unlocks(std::string_view player_id) override;
  std::optional<std::int64_t> admit_submission(std::string_view player_id, std::int64_t now, int limit,
                                               int window_seconds) override;

 private:
  class Connection;
  class Lease;

  std::unique_ptr<Connection> open_connection();
  Lease borrow();
  void give_back(std::unique_ptr<Connection> connection);

  std::string path_;
  bool in_memory_ = false;
  std::mutex write_mutex_;  // held by every write, before borrowing a connection
  std::mutex mutex_;        // guards the pool
  std::condition_variable returned_;
  std::vector<std::unique_ptr<Connection>> idle_;
  int open_count_ = 0;
};

// Opens "sqlite:PATH" (a file, created when missing) or "sqlite::memory:"; throws StorageError for any other address.
std::unique_ptr<Storage> open_sqlite_storage(const std::string& address);

}  // namespace flick::services
