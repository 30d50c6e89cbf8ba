// sqlite_pref_store.cpp — the preference store kept in an SQLite file on disk.
#include "backends/sqlite/sqlite_pref_store.h"

#include <pwd.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <stdexcept>

#include "platform/system/user_dirs.h"

namespace flick {
namespace {

// The kind numbers are written into the rows, so renumbering them would make entries already on
// disk read as the other type or as neither.
constexpr int kKindInt = 0;
constexpr int kKindString = 1;
// Kept in the file's user_version. SQLite starts a new file at 0, which is below 1 and so gets
// stamped; a file marked 2 is refused.
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 5000;

// kind tells which value column counts; the setters leave the other one NULL.
constexpr const char* kCreateTable =
    "CREATE TABLE IF NOT EXISTS entries("
    "key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, int_value INTEGER, text_value BLOB"
    ") WITHOUT ROWID";
constexpr const char* kSelect = "SELECT kind, int_value, text_value FROM entries WHERE key = ?1";
// All three columns are replaced on conflict, so an entry that changes from string to integer does
// not keep its old text.
constexpr const char* kUpsert =
    "INSERT INTO entries(key, kind, int_value, text_value) VALUES(?1, ?2, ?3, ?4) "
    "ON CONFLICT(key) DO UPDATE SET "
    "kind = excluded.kind, int_value = excluded.int_value, text_value = excluded.text_value";
constexpr const char* kDeleteOne = "DELETE FROM entries WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM entries";
// Every key is a BLOB, and BLOBs sort by memcmp: the byte order entries() promises.
constexpr const char* kList = "SELECT key, kind, int_value, text_value FROM entries ORDER BY key";

// Binds bytes as a BLOB. An empty view still binds a zero-length BLOB: a null data pointer
// would bind SQL NULL instead, which never equals anything.
int bind_bytes(sqlite3_stmt* statement, int index, std::string_view bytes) {
  static constexpr char kNoBytes[1] = {0};
  // SQLITE_STATIC means SQLite keeps the pointer and copies nothing: the caller's bytes must stay
  // alive until the bindings are cleared.
  return sqlite3_bind_blob64(statement, index, bytes.empty() ? kNoBytes : bytes.data(), bytes.size(), SQLITE_STATIC);
}

// Only this store writes the file, so a value outside 32 bits is a damaged row: it reads as absent.
std::optional<std::int32_t> as_int32(std::int64_t value) {
  // The comparison is made in 64 bits, before narrowing: 2147483647 passes, 2147483648 gives no
  // value instead of wrapping to a negative one.
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(value);
}

// Copies the bytes out, because SQLite's pointer is good only until the statement is stepped or
// reset. A zero-length BLOB and SQL NULL both come back as a null pointer and give an empty
// string.
std::string column_bytes(sqlite3_stmt* statement, int column) {
  const void* data = sqlite3_column_blob(statement, column);
  const int size = sqlite3_column_bytes(statement, column);
  if (data == nullptr || size <= 0) return {};
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

// Resets a cached statement and drops its bindings when the scope ends, however it ends.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* statement) : statement_(statement) {}
  ~StatementUse() {
    // A statement left standing on a row would keep its read transaction open, and it could not be
    // bound again.
    sqlite3_reset(statement_);
    // A reset alone keeps the bindings. Without this, set_int, which never binds ?4, would store
    // the text pointer left by an earlier set_string.
    sqlite3_clear_bindings(statement_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* statement_;
};

// Runs one SQL statement and returns its first column of its first row as text ("" if none).
bool query_text(sqlite3* db, const char* sql, std::string* out) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) return false;
  int rc = sqlite3_step(statement);
  if (rc == SQLITE_ROW) {
    // The text belongs to the statement, so it is copied before the finalize below frees it.
    const unsigned char* text = sqlite3_column_text(statement, 0);
    *out = text ? reinterpret_cast<const char*>(text) : "";
    // One row is all that is wanted, so having got it counts as success in the final test.
    rc = SQLITE_DONE;
  } else if (rc == SQLITE_DONE) {
    out->clear();
  }
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE;
}

}  // namespace

// An owned copy of one row, still usable after the statement it came from has been reset.
struct SqlitePrefStore::Row {
  int kind;
  std::int64_t int_value;
  std::string text_value;
};

void SqlitePrefStore::DbDeleter::operator()(sqlite3* db) const { sqlite3_close_v2(db); }
void SqlitePrefStore::StatementDeleter::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

// Takes ownership of the connection; the statements stay null until prepare_all fills them.
SqlitePrefStore::SqlitePrefStore(sqlite3* db) : db_(db) {}
SqlitePrefStore::~SqlitePrefStore() = default;

std::unique_ptr<SqlitePrefStore> SqlitePrefStore::open(const std::string& path, std::string* error,
                                                       SqliteJournal journal) {
  auto failed = [&](const std::string& reason) -> std::unique_ptr<SqlitePrefStore> {
    if (error != nullptr) *error = "cannot open preferences " + path + ": " + reason;
    return nullptr;
  };
  if (path.empty()) return failed("no path given");

  // The store, its log and its index are open to the user alone, in folders of the user's alone.
  // A new file is made 0600, and SQLite gives the log and the index the store file's permissions
  // when it makes them. A file that was there is narrowed only once it has opened as a store of
  // the game's: a symbolic link or a file of something else keeps its mode. At the game's own
  // place (no --prefs) a symbolic link is refused.
  PrivateFile own;
  const bool default_place = path != ":memory:" && path == default_prefs_path();
  if (path != ":memory:") {
    std::string reason;
    if (!own.open(path, default_place, &reason)) return failed(reason);
  }

  sqlite3* raw = nullptr;
  const int rc = sqlite3_open_v2(
      path.c_str(), &raw,
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXRESCODE | (default_place ? SQLITE_OPEN_NOFOLLOW : 0),
      nullptr);
  if (rc != SQLITE_OK) {
    std::string reason = raw != nullptr ? sqlite3_errmsg(raw) : sqlite3_errstr(rc);
    sqlite3_close_v2(raw);
    return failed(reason);
  }
  std::unique_ptr<SqlitePrefStore> store(new SqlitePrefStore(raw));
  sqlite3* db = store->db_.get();
  auto sqlite_failed = [&]() { return failed(sqlite3_errmsg(db)); };
  sqlite3_busy_timeout(db, kBusyTimeoutMs);

  std::string mode;
  const bool wal = journal == SqliteJournal::kWriteAheadLog;
  if (!query_text(db, wal ? "PRAGMA journal_mode=WAL" : "PRAGMA journal_mode=DELETE", &mode)) return sqlite_failed();
  if (mode != (wal ? "wal" : "delete") && mode != "memory")
    return failed(wal ? "the file cannot use a write-ahead log" : "the file cannot use a rollback journal");
  // NORMAL in WAL mode: a committed write survives the process dying; only a power cut can lose it.
  // FULL with a rollback journal: the journal is on the disk before the database is touched.
  if (sqlite3_exec(db, wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) !=
      SQLITE_OK) {
    return sqlite_failed();
  }

  // Checking the version and creating the table happen together so two processes opening a
  // new file at once cannot interleave.
  if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return sqlite_failed();
  }
  auto rolled_back = [&](const std::string& reason) {
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    return failed(reason);
  };
  std::string version_text;
  if (!query_text(db, "PRAGMA user_version", &version_text)) return rolled_back(sqlite3_errmsg(db));
  const int version = std::atoi(version_text.c_str());
  if (version > kSchemaVersion) {
    return rolled_back("it was written by a newer version of the game (schema " + version_text + ")");
  }
  if (sqlite3_exec(db, kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return rolled_back(sqlite3_errmsg(db));
  }
  if (version < kSchemaVersion) {
    const std::string set_version = "PRAGMA user_version=" + std::to_string(kSchemaVersion);
    if (sqlite3_exec(db, set_version.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
      return rolled_back(sqlite3_errmsg(db));
    }
  }
  if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
    return rolled_back(sqlite3_errmsg(db));
  }

  std::string reason;
  if (!store->prepare_all(&reason)) return failed(reason);
  if (own.is_open()) {
    if (!own.narrow(&reason)) return failed(reason);
    for (const char* companion : {"-wal", "-shm", "-journal"}) narrow_if_own_file(path + companion);
  }
  if (mode != "memory") {  // an SQLite in-memory database has no folder
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    store->folder_ = (ec ? std::filesystem::path(path) : absolute).parent_path().string();
  }
  return store;
}

// Fills the slots in turn and stops at the first failure, leaving the rest null; open() then
// discards the store.
bool SqlitePrefStore::prepare_all(std::string* error) {
  const std::pair<Statement*, const char*> statements[] = {{&select_, kSelect},
                                                           {&upsert_, kUpsert},
                                                           {&delete_one_, kDeleteOne},
                                                           {&delete_all_, kDeleteAll},
                                                           {&list_, kList}};
  for (const auto& [slot, sql] : statements) {
    sqlite3_stmt* statement = nullptr;
    // The persistent flag tells SQLite that the statement will be kept and reused for a long time.
    if (sqlite3_prepare_v3(db_.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr) != SQLITE_OK) {
      *error = sqlite3_errmsg(db_.get());
      return false;
    }
    slot->reset(statement);
  }
  return true;
}

// Call it straight after the failing SQLite call: the message is read here, before unwinding lets
// StatementUse reset the statement.
void SqlitePrefStore::fail(const char* what) const {
  throw std::runtime_error(std::string("preferences: ") + what + ": " + sqlite3_errmsg(db_.get()));
}

// Shared by both typed reads and has_key. The key is the primary key, so one step finds the only
// possible row, and SQLITE_DONE means there is none.
std::optional<SqlitePrefStore::Row> SqlitePrefStore::find_row(std::string_view key) const {
  sqlite3_stmt* statement = select_.get();
  StatementUse use(statement);
  if (bind_bytes(statement, 1, key) != SQLITE_OK) fail("read");
  const int rc = sqlite3_step(statement);
  if (rc == SQLITE_DONE) return std::nullopt;
  if (rc != SQLITE_ROW) fail("read");
  return Row{sqlite3_column_int(statement, 0), sqlite3_column_int64(statement, 1), column_bytes(statement, 2)};
}

// The caller binds the values and holds the StatementUse. With no transaction open, the step also
// commits. A delete that matches no row still ends in SQLITE_DONE, so removing an absent key is no
// error.
void SqlitePrefStore::run_write(sqlite3_stmt* statement) const {
  if (sqlite3_step(statement) != SQLITE_DONE) fail("write");
}

std::optional<std::int32_t> SqlitePrefStore::find_int(std::string_view key) const {
  auto row = find_row(key);
  // A string entry is not converted; it reads as absent.
  if (!row || row->kind != kKindInt) return std::nullopt;
  return as_int32(row->int_value);
}

std::optional<std::string> SqlitePrefStore::find_string(std::string_view key) const {
  auto row = find_row(key);
  if (!row || row->kind != kKindString) return std::nullopt;
  // The explicit move is needed because a member of a local is not moved from automatically.
  return std::move(row->text_value);
}

// ?4 stays unbound and so is stored as NULL, clearing any text the key held before.
void SqlitePrefStore::set_int(std::string_view key, std::int32_t value) {
  sqlite3_stmt* statement = upsert_.get();
  StatementUse use(statement);
  if (bind_bytes(statement, 1, key) != SQLITE_OK || sqlite3_bind_int(statement, 2, kKindInt) != SQLITE_OK ||
      sqlite3_bind_int64(statement, 3, value) != SQLITE_OK) {
    fail("write");
  }
  run_write(statement);
}

// ?3 stays unbound and so NULL. The key and value are read in place during the step, and use
// clears both pointers before the call returns.
void SqlitePrefStore::set_string(std::string_view key, std::string_view value) {
  sqlite3_stmt* statement = upsert_.get();
  StatementUse use(statement);
  if (bind_bytes(statement, 1, key) != SQLITE_OK || sqlite3_bind_int(statement, 2, kKindString) != SQLITE_OK ||
      bind_bytes(statement, 4, value) != SQLITE_OK) {
    fail("write");
  }
  run_write(statement);
}

// True for either kind, so it does not promise that find_int or find_string will return a value.
bool SqlitePrefStore::has_key(std::string_view key) const { return find_row(key).has_value(); }

void SqlitePrefStore::delete_key(std::string_view key) {
  sqlite3_stmt* statement = delete_one_.get();
  StatementUse use(statement);
  if (bind_bytes(statement, 1, key) != SQLITE_OK) fail("delete");
  run_write(statement);
}

void SqlitePrefStore::delete_all() {
  // There is nothing to bind, but the statement still needs its reset before it can run again.
  StatementUse use(delete_all_.get());
  run_write(delete_all_.get());
}

// Walks the table in key order. Integers outside 32 bits and rows of an unknown kind are left out,
// as the typed reads treat them as absent.
std::vector<PrefEntry> SqlitePrefStore::entries() const {
  sqlite3_stmt* statement = list_.get();
  StatementUse use(statement);
  std::vector<PrefEntry> out;
  int rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    std::string key = column_bytes(statement, 0);
    const int kind = sqlite3_column_int(statement, 1);
    if (kind == kKindInt) {
      if (auto value = as_int32(sqlite3_column_int64(statement, 2))) {
        out.push_back(PrefEntry{std::move(key), *value});
      }
    } else if (kind == kKindString) {
      out.push_back(PrefEntry{std::move(key), column_bytes(statement, 3)});
    }
  }
  // The loop also ends on an error; throwing here keeps a partly read list from passing as the
  // whole one.
  if (rc != SQLITE_DONE) fail("read");
  return out;
}

// The empty result is passed on as it is, and open() refuses an empty path.
std::string default_prefs_path() {
  const std::string dir = user_data_dir();
  return dir.empty() ? std::string() : dir + "/prefs.sqlite3";
}

}  // namespace flick
