// sqlite_pref_store.h — the preference store kept in an SQLite file on disk.
//
// The file is in WAL mode and every write is a single statement committed on its own, so a write
// that has returned survives the process being killed and is never half applied. Keys and string
// values are stored as BLOBs so that any byte string round-trips unchanged.
// One store object is meant for one thread at a time.
#pragma once

#include <memory>
#include <string>

#include "platform/runtime/prefs.h"

struct sqlite3;
struct sqlite3_stmt;

namespace flick {

class SqlitePrefStore final : public PrefStore {
 public:
  // Opens (creating it and any missing parent directories if needed) the store at `path`.
  // Returns nullptr and, when `error` is given, sets it to a readable reason on failure.
  static std::unique_ptr<SqlitePrefStore> open(const std::string& path, std::string* error);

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
