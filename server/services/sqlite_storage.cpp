#include "services/sqlite_storage.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <variant>

namespace flick::services {

namespace {

// Version 2 added players.token_expires and rank_tree. A file of version 0 or 1 gets both when it is opened.
constexpr int kSchemaVersion = 2;

constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS players(
  id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, display_name TEXT NOT NULL, token_hash TEXT,
  token_expires INTEGER);
CREATE UNIQUE INDEX IF NOT EXISTS players_by_token ON players(token_hash);
CREATE TABLE IF NOT EXISTS scores(
  board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, PRIMARY KEY(board, player)) WITHOUT ROWID;
CREATE INDEX IF NOT EXISTS scores_by_rank ON scores(board, score, player);
CREATE TABLE IF NOT EXISTS rank_tree(
  board TEXT NOT NULL, node INTEGER NOT NULL, n INTEGER NOT NULL, PRIMARY KEY(board, node)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS unlocks(
  player TEXT NOT NULL, achievement TEXT NOT NULL, unlocked_at INTEGER NOT NULL,
  PRIMARY KEY(player, achievement)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS submissions(player TEXT NOT NULL, at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS submissions_by_player ON submissions(player, at);
)sql";

using Value = std::variant<std::string_view, std::int64_t>;

constexpr int kMostFileConnections = 8;
constexpr int kPassiveCheckpointPages = 1000;

// The rank tree's root: node 2^54 covers the indexes 1 … 2^54, so every score 0 … 2^53 (index score + 1).
constexpr std::int64_t kTreeRoot = std::int64_t{1} << 54;
static_assert(kLargestScore + 1 < kTreeRoot);

using TreeDeltas = std::map<std::int64_t, std::int64_t>;  // node → change of its count

std::int64_t lowbit(std::int64_t i) { return i & -i; }

void check_score(std::int64_t score) {
  if (score < 0 || score > kLargestScore)
    throw StorageError("sqlite: the score " + std::to_string(score) + " is outside 0 … 2^53");
}

// Adds `delta` bests at `score`: the nodes from the score's index up to the root.
void add_to_tree(TreeDeltas& deltas, std::int64_t score, std::int64_t delta) {
  check_score(score);
  for (std::int64_t i = score + 1; i <= kTreeRoot; i += lowbit(i)) deltas[i] += delta;
}

// The changed nodes as a JSON array of [node, delta] for json_each.
std::string deltas_json(const TreeDeltas& deltas) {
  std::string out = "[";
  for (const auto& [node, delta] : deltas) {
    if (delta == 0) continue;
    if (out.size() > 1) out += ',';
    out += '[' + std::to_string(node) + ',' + std::to_string(delta) + ']';
  }
  return out + "]";
}

// The nodes whose counts add up to the bests at or below `score`, and the root, as a JSON array.
std::string standing_nodes_json(std::int64_t score) {
  check_score(score);
  std::string out = "[" + std::to_string(kTreeRoot);
  for (std::int64_t i = score + 1; i > 0; i -= lowbit(i)) out += ',' + std::to_string(i);
  return out + "]";
}

// The database and the -wal and -shm files SQLite makes beside it (which take the database's mode) are the owner's
// alone; a file made earlier under a wider umask is narrowed.
void make_private(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) throw StorageError("sqlite: " + path + ": " + std::strerror(errno));
  const bool narrowed = ::fchmod(fd, 0600) == 0;
  const int saved = errno;
  ::close(fd);
  if (!narrowed) throw StorageError("sqlite: " + path + ": " + std::strerror(saved));
  for (const char* suffix : {"-wal", "-shm"}) {
    const std::string side = path + suffix;
    if (::chmod(side.c_str(), 0600) != 0 && errno != ENOENT)
      throw StorageError("sqlite: " + side + ": " + std::strerror(errno));
  }
}

// After each commit on a file: a passive checkpoint from 1000 pages on (as SQLite's own), a truncating one from
// the configured size on.
int after_commit(void* truncate_pages, sqlite3* db, const char* database, int pages) {
  if (pages >= *static_cast<const int*>(truncate_pages))
    sqlite3_wal_checkpoint_v2(db, database, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  else if (pages >= kPassiveCheckpointPages)
    sqlite3_wal_checkpoint_v2(db, database, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  return SQLITE_OK;
}

}  // namespace

// One open database with its prepared statements, used by one thread at a time.
class SqliteStorage::Connection {
 public:
  explicit Connection(sqlite3* db) : db_(db) {}
  ~Connection() {
    // Statements go first, because sqlite3_close refuses to close a database that still has
    // unfinalized ones.
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
  }

  void exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
      // The message is copied before it is freed; SQLite allocated it, so sqlite3_free must
      // release it, and that accepts null.
      std::string text = message ? message : sqlite3_errmsg(db_);
      sqlite3_free(message);
      throw StorageError("sqlite: " + text);
    }
  }

  // Runs one statement with its parameters and calls `row` for each result row.
  template <class Row>
  void run(const char* sql, std::initializer_list<Value> values, Row row) {
    sqlite3_stmt* statement = prepared(sql);
    // SQLite numbers parameters from 1, so the values must be listed in the order of the question
    // marks in the SQL.
    int index = 1;
    for (const Value& v : values) {
      // SQLITE_TRANSIENT makes SQLite copy the text, so a view need not outlive the bind call; the
      // explicit length is needed because a view may lack a terminating zero.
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
    // The statement stays cached for the next call, so it must be reset before it can be bound
    // again; the reset also ends any read it still holds open, and clearing drops the copied
    // texts.
    sqlite3_reset(statement);
    sqlite3_clear_bindings(statement);
  }

  void run(const char* sql, std::initializer_list<Value> values) {
    run(sql, values, [](sqlite3_stmt*) {});
  }

  sqlite3* db() const { return db_; }

 private:
  // Compiles a statement on first use and keeps it for the life of the connection. The map
  // compares pointers, not characters, so the SQL must be a string literal or other text whose
  // address stays valid and whose content never changes; a reused buffer would fetch the wrong
  // statement.
  sqlite3_stmt* prepared(const char* sql) {
    auto it = statements_.find(sql);
    if (it != statements_.end()) return it->second;
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK)
      throw StorageError(std::string("sqlite: ") + sqlite3_errmsg(db_));
    statements_.emplace(sql, statement);
    return statement;
  }

  // The error text is copied first, since later calls on the connection may replace it. The reset
  // leaves the cached statement usable for the next borrower.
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
  Connection& operator*() const { return *connection_; }

 private:
  SqliteStorage& owner_;
  std::unique_ptr<Connection> connection_;
};

namespace {

std::string text_column(sqlite3_stmt* statement, int column) {
  const unsigned char* text = sqlite3_column_text(statement, column);
  // The byte count is asked for after the text, so it describes the UTF-8 form just fetched. It
  // also keeps any zero bytes inside the text; an SQL NULL becomes "".
  return text ? std::string(reinterpret_cast<const char*>(text), sqlite3_column_bytes(statement, column)) : "";
}

// A transaction on a leased connection, rolled back unless committed.
class Transaction {
 public:
  Transaction(SqliteStorage::Connection& connection, bool write) : connection_(connection) {
    connection_.run(write ? "BEGIN IMMEDIATE" : "BEGIN", {});
  }
  ~Transaction() {
    if (done_) return;
    try {
      connection_.exec("ROLLBACK");
    } catch (const StorageError&) {
      // The connection is broken; SQLite rolls the transaction back when it closes.
    }
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  void commit() {
    connection_.run("COMMIT", {});
    done_ = true;
  }

 private:
  SqliteStorage::Connection& connection_;
  bool done_ = false;
};

void apply_to_tree(SqliteStorage::Connection& c, std::string_view board, const TreeDeltas& deltas) {
  c.run(
      "INSERT INTO rank_tree(board, node, n) SELECT ?1, json_extract(value, '$[0]'), json_extract(value, '$[1]') "
      "FROM json_each(?2) WHERE true ON CONFLICT(board, node) DO UPDATE SET n = n + excluded.n",
      {board, deltas_json(deltas)});
}

Standing read_standing(SqliteStorage::Connection& c, std::string_view board, std::int64_t best) {
  Standing standing{best, 0, 0};
  std::int64_t at_or_below = 0;
  c.run("SELECT node, n FROM rank_tree WHERE board = ? AND node IN (SELECT value FROM json_each(?))",
        {board, standing_nodes_json(best)}, [&](sqlite3_stmt* s) {
          if (sqlite3_column_int64(s, 0) == kTreeRoot)
            standing.players = sqlite3_column_int64(s, 1);
          else
            at_or_below += sqlite3_column_int64(s, 1);
        });
  standing.better = standing.players - at_or_below;
  return standing;
}

std::optional<std::int64_t> stored_best(SqliteStorage::Connection& c, std::string_view board,
                                        std::string_view player_id) {
  std::optional<std::int64_t> best;
  c.run("SELECT score FROM scores WHERE board = ? AND player = ?", {board, player_id},
        [&](sqlite3_stmt* s) { best = sqlite3_column_int64(s, 0); });
  return best;
}

// Brings a file of an older version up to date, in one transaction (two processes opening it at once take turns).
void upgrade(SqliteStorage::Connection& c) {
  Transaction t(c, true);
  c.exec(kSchema);
  int version = 0;
  c.run("PRAGMA user_version", {}, [&](sqlite3_stmt* s) { version = sqlite3_column_int(s, 0); });
  if (version < kSchemaVersion) {
    bool has_expiry = false;
    c.run("SELECT name FROM pragma_table_info('players') WHERE name = 'token_expires'", {},
          [&](sqlite3_stmt*) { has_expiry = true; });
    // Tokens from before had no expiry: they are taken as expired, and the next sign-in makes a fresh one.
    if (!has_expiry) c.exec("ALTER TABLE players ADD COLUMN token_expires INTEGER");
    c.exec("DELETE FROM rank_tree");
    std::map<std::string, TreeDeltas> trees;
    c.run("SELECT board, score, count(*) FROM scores GROUP BY board, score", {}, [&](sqlite3_stmt* s) {
      add_to_tree(trees[text_column(s, 0)], sqlite3_column_int64(s, 1), sqlite3_column_int64(s, 2));
    });
    for (const auto& [board, deltas] : trees) apply_to_tree(c, board, deltas);
    c.exec(("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str());
  }
  t.commit();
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

SqliteStorage::SqliteStorage(const std::string& path, SqliteOptions options)
    : path_(path), options_(options), in_memory_(path == ":memory:") {
  if (!in_memory_) make_private(path_);
  std::unique_ptr<Connection> first = open_connection();
  upgrade(*first);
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
  if (!in_memory_) {
    // NORMAL survives a crash of the server process; only a power loss can take the last commits.
    connection->exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA journal_size_limit=67108864;");
    sqlite3_wal_hook(db, after_commit, &options_.wal_truncate_pages);
  }
  return connection;
}

// Hands out an idle connection if there is one, opens a new one while below the limit, and
// otherwise waits. The most recently returned connection goes out first, so its prepared
// statements tend to be reused.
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
  // The slot is counted before unlocking, so threads arriving during the open cannot exceed the
  // limit, and the slow open does not hold up the pool.
  ++open_count_;
  lock.unlock();
  try {
    return Lease(*this, open_connection());
  } catch (...) {
    lock.lock();
    // Frees the reserved slot and wakes one waiter, which may now try to open a connection itself;
    // without this, each failed open would shrink the pool for good.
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

// An existing id keeps its stored secret hash and name, and the SELECT returns those rather than
// the arguments. The caller can therefore tell from the returned record whether its own secret was
// the one stored.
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

void SqliteStorage::replace_token(std::string_view player_id, std::string_view token_hash, std::int64_t now,
                                  std::int64_t lifetime_seconds) {
  // One statement: the player's one token column takes the new hash, so the one before cannot stay valid.
  std::lock_guard writing(write_mutex_);
  Lease c = borrow();
  c->run("UPDATE players SET token_hash = ?, token_expires = ? WHERE id = ?",
         {token_hash, now + lifetime_seconds, player_id});
}

std::optional<std::string> SqliteStorage::player_for_token(std::string_view token_hash, std::int64_t now) {
  Lease c = borrow();
  std::optional<std::string> found;
  c->run("SELECT id FROM players WHERE token_hash = ? AND token_expires > ?", {token_hash, now},
         [&](sqlite3_stmt* s) { found = text_column(s, 0); });
  return found;
}

Standing SqliteStorage::submit_best(std::string_view board, std::string_view player_id, std::int64_t score) {
  check_score(score);
  std::lock_guard writing(write_mutex_);
  Lease c = borrow();
  Transaction t(*c, true);
  std::optional<std::int64_t> before = stored_best(*c, board, player_id);
  std::int64_t best = before ? std::max(*before, score) : score;
  if (!before || score > *before) {
    c->run(
        "INSERT INTO scores(board, player, score) VALUES(?, ?, ?) ON CONFLICT(board, player) DO UPDATE SET score = "
        "excluded.score",
        {board, player_id, score});
    TreeDeltas deltas;
    if (before) add_to_tree(deltas, *before, -1);
    add_to_tree(deltas, score, +1);
    apply_to_tree(*c, board, deltas);
  }
  Standing standing = read_standing(*c, board, best);
  t.commit();
  return standing;
}

std::optional<Standing> SqliteStorage::standing(std::string_view board, std::string_view player_id) {
  Lease c = borrow();
  Transaction t(*c, false);  // the best and the tree from one snapshot
  std::optional<Standing> found;
  if (std::optional<std::int64_t> best = stored_best(*c, board, player_id)) found = read_standing(*c, board, *best);
  t.commit();
  return found;
}

std::int64_t SqliteStorage::player_count(std::string_view board) {
  Lease c = borrow();
  std::int64_t players = 0;
  c->run("SELECT n FROM rank_tree WHERE board = ? AND node = ?", {board, kTreeRoot},
         [&](sqlite3_stmt* s) { players = sqlite3_column_int64(s, 0); });
  return players;
}

std::vector<ScoreRow> SqliteStorage::top(std::string_view board, int count) {
  Lease c = borrow();
  std::vector<ScoreRow> rows;
  // Both sort keys descend, so the index on (board, score, player) can be read backwards without
  // sorting; equal scores come out with the greater player id first.
  c->run("SELECT player, score FROM scores WHERE board = ? ORDER BY score DESC, player DESC LIMIT ?",
         {board, std::int64_t{count}}, [&](sqlite3_stmt* s) {
           rows.push_back({text_column(s, 0), sqlite3_column_int64(s, 1)});
         });
  return rows;
}

bool SqliteStorage::remove_score(std::string_view board, std::string_view player_id) {
  std::lock_guard writing(write_mutex_);
  Lease c = borrow();
  Transaction t(*c, true);
  std::optional<std::int64_t> before = stored_best(*c, board, player_id);
  if (before) {
    c->run("DELETE FROM scores WHERE board = ? AND player = ?", {board, player_id});
    TreeDeltas deltas;
    add_to_tree(deltas, *before, -1);
    apply_to_tree(*c, board, deltas);
  }
  t.commit();
  return before.has_value();
}

Unlocked SqliteStorage::unlock(std::string_view player_id, std::string_view achievement, std::int64_t now) {
  std::lock_guard writing(write_mutex_);
  Lease c = borrow();
  Unlocked result{now, false};
  // RETURNING yields a row only when the insert took place, so the callback marks a new unlock. On
  // a repeat it never runs, and the SELECT below fetches the original time instead of now.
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

std::optional<std::int64_t> SqliteStorage::admit(std::string_view subject, std::int64_t now, int limit,
                                                 int window_seconds) {
  // Within the write lock and one transaction, the count and the insert cannot be split by another thread or
  // process. The table's column "player" holds the subject.
  std::lock_guard writing(write_mutex_);
  Lease c = borrow();
  Transaction t(*c, true);
  c->run("DELETE FROM submissions WHERE player = ? AND at <= ?", {subject, now - window_seconds});
  std::int64_t count = 0, oldest = now;
  c->run("SELECT count(*), min(at) FROM submissions WHERE player = ?", {subject}, [&](sqlite3_stmt* s) {
    count = sqlite3_column_int64(s, 0);
    if (count > 0) oldest = sqlite3_column_int64(s, 1);
  });
  std::optional<std::int64_t> wait;
  if (count >= limit)
    wait = oldest + window_seconds - now;
  else
    c->run("INSERT INTO submissions(player, at) VALUES(?, ?)", {subject, now});
  t.commit();
  return wait;
}

}  // namespace flick::services
