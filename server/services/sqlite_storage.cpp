#include "services/sqlite_storage.h"

#include <sqlite3.h>

#include <map>
#include <variant>

namespace flick::services {

namespace {

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, display_name TEXT NOT NULL, token_hash TEXT);
CREATE UNIQUE INDEX IF NOT EXISTS players_by_token ON players(token_hash);
CREATE TABLE IF NOT EXISTS scores(
  board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, PRIMARY KEY(board, player)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(board, score, player);
CREATE TABLE IF NOT EXISTS unlocks(
  player TEXT NOT NULL, achievement TEXT NOT NULL, unlocked_at INTEGER NOT NULL,
  PRIMARY KEY(player, achievement)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS submissions(player TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS submissions_by_player ON submissions(player, at);
)sql";

using Value = std::variant<std::string_view, std::int64_t>;

constexpr int kMostFileConnections = 8;

}  // namespace

// One open database with its prepared statements, used by one thread at a time.
class SqliteStorage::Connection {
 public:
  explicit Connection(sqlite3* db) : db_(db) {}
  ~Connection() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }

  void exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      std::string text = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw StorageError("sqlite: " + text);
    }
  }

  // Runs one statement with its parameters and calls `row` for each result row.
  template <class Row>
  void run(const char* sql, std::initializer_list<Value> values, Row row) {
    sqlite3_stmt* statement = prepared(sql);
    int index = 1;
    for (const Value& v : values) {
      int rc = std::holds_alternative<std::int64_t>(v)
                   ? sqlite3_bind_int64(statement, index, std::get<std::int64_t>(v))
                   : sqlite3_bind_text(statement, index, std::get<std::string_view>(v).data(),
                                       static_cast<int>(std::get<std::string_view>(v).size()), SQLITE_TRANSIENT);
      if (rc != SQLITE_OK) fail(statement);
      ++index;
    }
    for (;;) {
      int rc = sqlite3_step(statement);
      if (rc == SQLITE_ROW) {
        row(statement);
      } else if (rc == SQLITE_DONE) {
        break;
      } else {
        fail(statement);
      }
    }
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }

  void run(const char* sql, std::initializer_list<Value> values) {
    run(sql, values, [](sqlite3_stmt*) {});
  }

  sqlite3* db() const { return db_; }

 private:
  sqlite3_stmt* prepared(const char* sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
      throw StorageError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    statements_.emplace(sql, statement);
    return statement;
  }

  [[noreturn]] void fail(sqlite3_stmt* statement) {
    std::string text = sqlite3_errmsg(db_);
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
    throw StorageError("sqlite: " + text);
  }

  sqlite3* db_;
  std::map<const char*, sqlite3_stmt*> statements_;  // keyed by the address of the fixed SQL text
};

// A borrowed connection, given back to the pool when the lease ends.
class SqliteStorage::Lease {
 public:
  Lease(SqliteStorage& owner, std::unique_ptr<Connection> connection)
      : owner_(owner), connection_(std::move(connection)) {}
  ~Lease() { owner_.give_back(std::move(connection_)); }
  Lease(const Lease&) = delete;
  Lease& operator=(const Lease&) = delete;
  Connection* operator->() const { return connection_.get(); }

 private:
  SqliteStorage& owner_;
  std::unique_ptr<Connection> connection_;
};

namespace {

std::string text_column(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column)) : "";
}

}  // namespace

std::unique_ptr<Storage> open_sqlite_storage(const std::string& address) {
  constexpr std::string_view kScheme = "sqlite:";
  if (address.rfind(kScheme, 0) != 0)
    throw StorageError("storage \"" + address + "\": expected sqlite:PATH or sqlite::memory:");
  std::string path = address.substr(kScheme.size());
  if (path.empty()) throw StorageError("storage \"" + address + "\": the SQLite file is missing");
  return std::make_unique<SqliteStorage>(path);
}

SqliteStorage::SqliteStorage(const std::string& path) : path_(path), in_memory_(path == ":memory:") {
  std::unique_ptr<Connection> first = open_connection();
  first->exec(kSchema);
  idle_.push_back(std::move(first));
  open_count_ = 1;
}

SqliteStorage::~SqliteStorage() = default;

std::unique_ptr<SqliteStorage::Connection> SqliteStorage::open_connection() {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(path_.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string text = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    throw StorageError("sqlite: " + path_ + ": " + text);
  }
  auto connection = std::make_unique<Connection>(db);
  sqlite3_busy_timeout(db, 5000);
  // NORMAL survives a crash of the server process; only a power loss can take the last commits.
  if (!in_memory_) connection->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;");
  return connection;
}

SqliteStorage::Lease SqliteStorage::borrow() {
  std::unique_lock lock(mutex_);
  // The in-memory database lives in its one connection. A file gets a few: more readers than that only contend
  // for the WAL's few reader slots (and sleep in SQLite) instead of counting faster.
  const int most = in_memory_ ? 1 : kMostFileConnections;
  returned_.wait(lock, [&] { return !idle_.empty() || open_count_ < most; });
  if (!idle_.empty()) {
    std::unique_ptr<Connection> connection = std::move(idle_.back());
    idle_.pop_back();
    return Lease(*this, std::move(connection));
  }
  ++open_count_;
  lock.unlock();
  try {
    return Lease(*this, open_connection());
  } catch (...) {
    lock.lock();
    --open_count_;
    returned_.notify_one();
    throw;
  }
}

void SqliteStorage::give_back(std::unique_ptr<Connection> connection) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(std::move(connection));
  }
  returned_.notify_one();
}

PlayerRecord SqliteStorage::create_player_if_absent(const PlayerRecord& player) {
  std::lock_guard writing(write_mutex_);
  Lease c = borrow();
  c->run("INSERT INTO players(id, secret_hash, display_name) VALUES(?, ?, ?) ON CONFLICT(id) DO NOTHING",
         {player.id, player.secret_hash, player.display_name});
  PlayerRecord stored;
  c->run("SELECT id, secret_hash, display_name FROM players WHERE id = ?", {player.id}, [&](sqlite3_stmt* s) {
    stored = {text_column(s, 0), text_column(s, 1), text_column(s, 2)};
  });
  return stored;
}

std::optional<PlayerRecord> SqliteStorage::find_player(std::string_view player_id) {
  Lease c = borrow();
  std::optional<PlayerRecord> found;
  c->run("SELECT id, secret_hash, display_name FROM players WHERE id = ?", {player_id}, [&](sqlite3_stmt* s) {
    found = PlayerRecord{text_column(s, 0), text_column(s, 1), text_column(s, 2)};
  });
  return found;
}

void SqliteStorage::set_display_name(std::string_view player_id, std::string_view name) {
  std::lock_guard writing(write_mutex_);
  Lease c = borrow();
  c->run("UPDATE players SET display_name = ? WHERE id = ?", {name, player_id});
}

void SqliteStorage::replace_token(std::string_view player_id, std::string_view token_hash) {
  std::lock_guard writing(write_mutex_);
  Lease c = borrow();
  c->run("UPDATE players SET token_hash = ? WHERE id = ?", {token_hash, player_id});
}

std::optional<std::string> SqliteStorage::player_for_token(std::string_view token_hash) {
  Lease c = borrow();
  std::optional<std::string> found;
  c->run("SELECT id FROM players WHERE token_hash = ?", {token_hash},
         [&](sqlite3_stmt* s) { found = text_column(s, 0); });
  return found;
}

Standing SqliteStorage::submit_best(std::string_view board, std::string_view player_id, std::int64_t score) {
  Standing standing{score, 0};
  {
    std::lock_guard writing(write_mutex_);
    Lease c = borrow();
    c->run(
        "INSERT INTO scores(board, player, score) VALUES(?, ?, ?) ON CONFLICT(board, player) DO UPDATE SET score = "
        "max(score, excluded.score) RETURNING score",
        {board, player_id, score}, [&](sqlite3_stmt* s) { standing.best = sqlite3_column_int64(s, 0); });
  }
  // The count reads on its own connection, beside other readers, after the write is committed.
  Lease c = borrow();
  c->run("SELECT count(*) FROM scores WHERE board = ? AND score > ?", {board, standing.best},
         [&](sqlite3_stmt* s) { standing.better = sqlite3_column_int64(s, 0); });
  return standing;
}

std::optional<Standing> SqliteStorage::standing(std::string_view board, std::string_view player_id) {
  Lease c = borrow();
  std::optional<Standing> found;
  c->run(
      "SELECT score, (SELECT count(*) FROM scores AS o WHERE o.board = s.board AND o.score > s.score) FROM scores "
      "AS s WHERE board = ? AND player = ?",
      {board, player_id}, [&](sqlite3_stmt* s) {
        found = Standing{sqlite3_column_int64(s, 0), sqlite3_column_int64(s, 1)};
      });
  return found;
}

std::vector<ScoreRow> SqliteStorage::top(std::string_view board, int count) {
  Lease c = borrow();
  std::vector<ScoreRow> rows;
  c->run("SELECT player, score FROM scores WHERE board = ? ORDER BY score DESC, player DESC LIMIT ?",
         {board, std::int64_t{count}}, [&](sqlite3_stmt* s) {
           rows.push_back({text_column(s, 0), sqlite3_column_int64(s, 1)});
         });
  return rows;
}

Unlocked SqliteStorage::unlock(std::string_view player_id, std::string_view achievement, std::int64_t now) {
  std::lock_guard writing(write_mutex_);
  Lease c = borrow();
  Unlocked result{now, false};
  c->run(
      "INSERT INTO unlocks(player, achievement, unlocked_at) VALUES(?, ?, ?) ON CONFLICT(player, achievement) DO "
      "NOTHING RETURNING unlocked_at",
      {player_id, achievement, now}, [&](sqlite3_stmt*) { result.newly = true; });
  if (!result.newly)
    c->run("SELECT unlocked_at FROM unlocks WHERE player = ? AND achievement = ?", {player_id, achievement},
           [&](sqlite3_stmt* s) { result.unlocked_at = sqlite3_column_int64(s, 0); });
  return result;
}

std::vector<UnlockRow> SqliteStorage::unlocks(std::string_view player_id) {
  Lease c = borrow();
  std::vector<UnlockRow> rows;
  c->run("SELECT achievement, unlocked_at FROM unlocks WHERE player = ? ORDER BY achievement", {player_id},
         [&](sqlite3_stmt* s) {
           rows.push_back({text_column(s, 0), sqlite3_column_int64(s, 1)});
         });
  return rows;
}

std::optional<std::int64_t> SqliteStorage::admit_submission(std::string_view player_id, std::int64_t now, int limit,
                                                            int window_seconds) {
  // Within the write lock, the count and the insert cannot be split by another thread of this process.
  std::lock_guard writing(write_mutex_);
  Lease c = borrow();
  c->run("DELETE FROM submissions WHERE player = ? AND at <= ?", {player_id, now - window_seconds});
  std::int64_t count = 0, oldest = now;
  c->run("SELECT count(*), min(at) FROM submissions WHERE player = ?", {player_id}, [&](sqlite3_stmt* s) {
    count = sqlite3_column_int64(s, 0);
    if (count > 0) oldest = sqlite3_column_int64(s, 1);
  });
  if (count >= limit) return oldest + window_seconds - now;
  c->run("INSERT INTO submissions(player, at) VALUES(?, ?)", {player_id, now});
  return std::nullopt;
}

}  // namespace flick::services
