// sqlite_storage.h — the service's store in one SQLite file (WAL) or in memory, for a server on one machine.
//
// Each thread borrows a connection from a small pool, so readers run side by side under WAL; the in-memory
// database has one connection that the threads take turns on. Writes take turns within the process, so that
// they queue on a mutex instead of in SQLite's busy handler (which sleeps in steps of milliseconds). All SQL is
// fixed text with bound parameters.
//
// Ranks: beside each board's bests the store keeps a Fenwick tree over the scores (table rank_tree: node i, for
// the index score + 1, counts the bests whose index lies in (i - lowbit(i), i]), updated in the same transaction
// as the best it counts. How many bests lie at or below a score is the sum of at most 54 nodes, and the root
// (node 2^54) counts the board's players, so a rank costs O(log) whatever the number of players. The tree spans
// the whole score range 0 … 2^53, so a board's configured range can change without rebuilding it.
//
// Files: the database and its -wal and -shm files are the owner's alone (0600): they hold hashes of secrets and
// tokens. The WAL is kept bounded: after each commit a passive checkpoint runs once it holds 1000 pages, and once
// it holds `wal_truncate_pages` a truncating one, which waits for the readers of the moment (new readers read the
// database itself) and empties it. Under a steady stream of readers a passive checkpoint alone never gets to
// restart the WAL, which then grows without end.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "services/storage.h"

struct sqlite3;

namespace flick::services {

struct SqliteOptions {
  // The WAL's size, in pages, at which a commit empties it (about 64 MiB with 4 KiB pages).
  int wal_truncate_pages = 16384;
};

class SqliteStorage final : public Storage {
 public:
  // `path` is a file name or ":memory:". An older file is brought up to date (a token expiry column, the rank
  // trees built from the bests). Throws StorageError when the file cannot be opened or set up.
  explicit SqliteStorage(const std::string& path, SqliteOptions options = {});
  ~SqliteStorage() override;
  SqliteStorage(const SqliteStorage&) = delete;
  SqliteStorage& operator=(const SqliteStorage&) = delete;

  PlayerRecord create_player_if_absent(const PlayerRecord& player) override;
  std::optional<PlayerRecord> find_player(std::string_view player_id) override;
  void set_display_name(std::string_view player_id, std::string_view name) override;
  void replace_token(std::string_view player_id, std::string_view token_hash, std::int64_t now,
                     std::int64_t lifetime_seconds) override;
  std::optional<std::string> player_for_token(std::string_view token_hash, std::int64_t now) override;
  Standing submit_best(std::string_view board, std::string_view player_id, std::int64_t score) override;
  std::optional<Standing> standing(std::string_view board, std::string_view player_id) override;
  std::int64_t player_count(std::string_view board) override;
  std::vector<ScoreRow> top(std::string_view board, int count) override;
  bool remove_score(std::string_view board, std::string_view player_id) override;
  Unlocked unlock(std::string_view player_id, std::string_view achievement, std::int64_t now) override;
  std::vector<UnlockRow> unlocks(std::string_view player_id) override;
  std::optional<std::int64_t> admit(std::string_view subject, std::int64_t now, int limit, int window_seconds) override;

  // The .cpp's own: one open database with its prepared statements.
  class Connection;

 private:
  class Lease;

  std::unique_ptr<Connection> open_connection();
  Lease borrow();
  void give_back(std::unique_ptr<Connection> connection);

  std::string path_;
  SqliteOptions options_;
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
