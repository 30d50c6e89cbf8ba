// sqlite_pref_store.h — the preference store kept in an SQLite file on disk.
//
// Every write is a single statement committed on its own, so a write that has returned survives
// the process being killed and is never half applied. On a disk the file is in WAL mode. A store
// whose folder is copied elsewhere as a whole between writes (the browser's, kept in IndexedDB)
// uses a rollback journal instead: at rest the database is then the folder's one file, and a copy
// taken in the middle of a write holds the journal that rolls it back, so a copy opens as the
// store before the write or after it, never as a torn pair. Keys and string values are stored as
// BLOBs so that any byte string round-trips unchanged.
// One store object is meant for one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace flick {

// How a store's file keeps its writes whole.
enum class SqliteJournal {
  kWriteAheadLog,  // WAL, synchronous NORMAL: a disk's store, read while another process writes
  kRollback,       // a rollback journal deleted at each commit, synchronous FULL
};

class SqlitePrefStore final : public PrefStore {
 public:
  // Opens (creating it and any missing parent directories if needed) the store at `path`.
  // Returns nullptr and, when `error` is given, sets it to a readable reason on failure.
  static std::unique_ptr<SqlitePrefStore> open(const std::string& path, std::string* error,
                                               SqliteJournal journal = SqliteJournal::kWriteAheadLog);

  ~SqlitePrefStore() override;
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  // Reads and writes throw std::runtime_error when SQLite reports a failure (disk full, I/O error).
  std::optional<std::int32_t> find_int(std::string_view key) const override;
  std::optional<std::string> find_string(std::string_view key) const override;
  void set_int(std::string_view key, std::int32_t value) override;
  void set_string(std::string_view key, std::string_view value) override;
  bool has_key(std::string_view key) const override;
  void delete_key(std::string_view key) override;
  void delete_all() override;
  std::vector<PrefEntry> entries() const override;
  // The folder of the store's file (absolute).
  std::string location() const override { return folder_; }

 private:
  struct DbDeleter {
    void operator()(sqlite3* db) const;
  };
  struct StatementDeleter {
    void operator()(sqlite3_stmt* statement) const;
  };
  using Statement = std::unique_ptr<sqlite3_stmt, StatementDeleter>;
  struct Row;

  explicit SqlitePrefStore(sqlite3* db);
  bool prepare_all(std::string* error);
  std::optional<Row> find_row(std::string_view key) const;
  void run_write(sqlite3_stmt* statement) const;
  [[noreturn]] void fail(const char* what) const;

  std::unique_ptr<sqlite3, DbDeleter> db_;  // declared first so the statements go before it
  // Prepared once and reset after each use.
  Statement select_;
  Statement upsert_;
  Statement delete_one_;
  Statement delete_all_;
  Statement list_;
  std::string folder_;
};

// Where the game keeps its preferences on a desktop: $XDG_DATA_HOME/flickgame/prefs.sqlite3, else
// $HOME/.local/share/flickgame/prefs.sqlite3 (a relative XDG_DATA_HOME is ignored, as the XDG base
// directory rules say). Empty when no home directory can be found.
std::string default_prefs_path();

}  // namespace flick
