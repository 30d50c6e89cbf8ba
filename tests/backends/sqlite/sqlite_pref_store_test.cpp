// The SQLite preference store: opening, what lands in the file, and surviving a killed process.
// Behaviour it shares with the memory store is in tests/platform/runtime/pref_store_test.cpp.
#include "backends/sqlite/sqlite_pref_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <vector>

#include "support/process.h"
#include "support/scoped.h"

namespace flick {
namespace {

namespace fs = std::filesystem;

// Sets (or, given nullptr, unsets) an environment variable for the life of the object.

// A plain connection to look at the file the way another tool would.
class RawDb {
 public:
  explicit RawDb(const fs::path& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
      throw std::runtime_error("cannot open " + path.string());
    }
  }
  ~RawDb() { sqlite3_close_v2(db_); }
  void exec(const char* sql) {
    if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
  }
  std::string text(const char* sql) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
      throw std::runtime_error(sqlite3_errmsg(db_));
    }
    std::string out;
    if (sqlite3_step(statement) == SQLITE_ROW) {
      const unsigned char* value = sqlite3_column_text(statement, 0);
      out = value ? reinterpret_cast<const char*>(value) : "";
    }
    sqlite3_finalize(statement);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

TEST(SqlitePrefStore, OpenCreatesMissingDirectoriesAndUsesWriteAheadLog) {
  testing::ScopedTempDir dir;
  const fs::path path = dir.path() / "a" / "b" / "prefs.sqlite3";
  std::string error;
  auto store = SqlitePrefStore::open(path.string(), &error);
  ASSERT_NE(store, nullptr) << error;
  store->set_int("launches", 1);
  EXPECT_TRUE(fs::is_regular_file(path));
  store.reset();
  EXPECT_EQ(RawDb(path).text("PRAGMA journal_mode"), "wal");
}

TEST(SqlitePrefStore, OpenReportsWhyItFailed) {
  struct Case {
    const char* name;
    void (*prepare)(const fs::path& dir);
    const char* relative_path;
  };
  const Case cases[] = {
      {"parent is a file", [](const fs::path& d) { std::ofstream(d / "blocker") << "x"; }, "blocker/prefs.sqlite3"},
      {"not a database", [](const fs::path& d) { std::ofstream(d / "prefs.sqlite3") << std::string(4096, 'g'); },
       "prefs.sqlite3"},
      {"written by a newer game", [](const fs::path& d) { RawDb(d / "prefs.sqlite3").exec("PRAGMA user_version=99"); },
       "prefs.sqlite3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir dir;
    c.prepare(dir.path());
    const std::string path = (dir.path() / c.relative_path).string();
    std::string error;
    EXPECT_EQ(SqlitePrefStore::open(path, &error), nullptr);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(SqlitePrefStore::open(path, nullptr), nullptr);  // no place for the reason is fine
  }
  std::string error;
  EXPECT_EQ(SqlitePrefStore::open("", &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(SqlitePrefStore, KeysAndStringsAreStoredAsBlobs) {
  testing::ScopedTempDir dir;
  const fs::path path = dir.path() / "prefs.sqlite3";
  {
    auto store = SqlitePrefStore::open(path.string(), nullptr);
    ASSERT_NE(store, nullptr);
    store->set_string("name", "Kim");
    store->set_string(std::string_view(), std::string_view());  // empty views may have no data
    store->set_int("score", 10);
    store->set_int("score", 11);  // the update path binds the key too
  }
  RawDb db(path);
  EXPECT_EQ(db.text("SELECT count(*) FROM entries"), "3");
  EXPECT_EQ(db.text("SELECT count(*) FROM entries WHERE typeof(key) <> 'blob'"), "0");
  EXPECT_EQ(db.text("SELECT count(*) FROM entries WHERE kind = 1 AND typeof(text_value) <> 'blob'"), "0");

  // A row another writer left with the key as BLOB is found by the same bytes.
  db.exec("INSERT INTO entries(key, kind, int_value) VALUES(X'6C6576656C', 0, 3)");  // "level"
  auto store = SqlitePrefStore::open(path.string(), nullptr);
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->find_int("level"), 3);
}

TEST(SqlitePrefStore, DefaultPathFollowsXdgRules) {
  struct Case {
    const char* data_home;
    const char* home;
    const char* expected;
  };
  const Case cases[] = {
      {"/data/me", "/home/me", "/data/me/flickgame/prefs.sqlite3"},
      {nullptr, "/home/me", "/home/me/.local/share/flickgame/prefs.sqlite3"},
      {"", "/home/me", "/home/me/.local/share/flickgame/prefs.sqlite3"},
      {"relative/dir", "/home/me", "/home/me/.local/share/flickgame/prefs.sqlite3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data_home ? c.data_home : "(unset)");
    testing::ScopedEnv data_home("XDG_DATA_HOME", c.data_home);
    testing::ScopedEnv home("HOME", c.home);
    EXPECT_EQ(default_prefs_path(), c.expected);
  }
}

// Entry i of the durability run: ints and strings alternate; strings span several pages so a
// torn write would show as a wrong or short value.
std::string durable_key(std::uint32_t i) { return std::string("entry\0", 6) + std::to_string(i); }
std::int32_t durable_int(std::uint32_t i) { return static_cast<std::int32_t>(i * 2654435761u); }
std::string durable_text(std::uint32_t i) {
  std::string text = std::to_string(i) + ":";
  while (text.size() < 200 + (i % 5) * 1200) text += static_cast<char>('a' + (text.size() + i) % 26);
  return text;
}
bool durable_intact(const PrefStore& store, std::uint32_t i) {
  return i % 2 == 0 ? store.find_int(durable_key(i)) == durable_int(i)
                    : store.find_string(durable_key(i)) == durable_text(i);
}

TEST(SqlitePrefStore, WritesThatReturnedSurviveKill9) {
  constexpr std::uint32_t kWrites = 1'000'000;  // far more than the child gets through
  constexpr std::size_t kKillAfter = 1000;
  testing::ScopedTempDir dir;
  const std::string path = (dir.path() / "prefs.sqlite3").string();

  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(pipe_fds[0]);
    try {
      auto store = SqlitePrefStore::open(path, nullptr);
      if (!store) _exit(2);
      for (std::uint32_t i = 0; i < kWrites; ++i) {
        if (i % 2 == 0) {
          store->set_int(durable_key(i), durable_int(i));
        } else {
          store->set_string(durable_key(i), durable_text(i));
        }
        if (write(pipe_fds[1], &i, sizeof i) != sizeof i) _exit(3);
      }
    } catch (...) {
      _exit(4);
    }
    _exit(0);
  }
  close(pipe_fds[1]);

  std::vector<std::uint32_t> reported;
  auto read_report = [&] {
    std::uint32_t i = 0;
    std::size_t got = 0;
    while (got < sizeof i) {
      const ssize_t n = read(pipe_fds[0], reinterpret_cast<char*>(&i) + got, sizeof i - got);
      if (n <= 0) return false;
      got += static_cast<std::size_t>(n);
    }
    reported.push_back(i);
    return true;
  };
  while (reported.size() < kKillAfter && read_report()) {
  }
  kill(child, SIGKILL);
  while (read_report()) {
  }  // reports already in the pipe were writes that had returned
  close(pipe_fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
      << "the child was not killed mid-run (status " << status << ")";
  ASSERT_GE(reported.size(), kKillAfter);

  std::string error;
  auto store = SqlitePrefStore::open(path, &error);
  ASSERT_NE(store, nullptr) << error;
  for (std::uint32_t n = 0; n < reported.size(); ++n) {
    ASSERT_EQ(reported[n], n);
    ASSERT_TRUE(durable_intact(*store, n)) << "write " << n << " was reported but is lost or torn";
  }
  // The write in flight at the kill may or may not be there, but never half there.
  const auto entries = store->entries();
  EXPECT_LE(entries.size(), reported.size() + 1);
  const std::uint32_t in_flight = static_cast<std::uint32_t>(reported.size());
  if (store->has_key(durable_key(in_flight))) {
    EXPECT_TRUE(durable_intact(*store, in_flight));
  }
}

}  // namespace
}  // namespace flick

namespace flick {
namespace {

fs::perms mode_of(const fs::path& p) { return fs::status(p).permissions() & fs::perms::mask; }

TEST(SqlitePrefStore, TheStoreItsLogAndTheFoldersItMakesAreTheUsersAlone) {
  testing::ScopedTempDir dir;
  fs::permissions(dir.path(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  const fs::path file = dir.path() / "a" / "b" / "prefs.sqlite3";
  {
    auto store = SqlitePrefStore::open(file.string(), nullptr);
    ASSERT_NE(store, nullptr);
    store->set_int("bgm", 1);  // the write-ahead log and its index exist while the store is open
    for (const char* name : {"prefs.sqlite3", "prefs.sqlite3-wal", "prefs.sqlite3-shm"})
      EXPECT_EQ(mode_of(file.parent_path() / name), fs::perms::owner_read | fs::perms::owner_write) << name;
    EXPECT_EQ(mode_of(dir.path() / "a"), fs::perms::owner_all);
    EXPECT_EQ(mode_of(dir.path() / "a" / "b"), fs::perms::owner_all);
  }
  EXPECT_EQ(mode_of(dir.path()), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                     fs::perms::others_read | fs::perms::others_exec)
      << "a folder that was there is left as it is";
  // A store an earlier build left readable by others is narrowed when it is opened.
  fs::permissions(file,
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read);
  ASSERT_NE(SqlitePrefStore::open(file.string(), nullptr), nullptr);
  EXPECT_EQ(mode_of(file), fs::perms::owner_read | fs::perms::owner_write);
}

// Only a file that opened as a store of the game's has its mode changed: a symbolic link to
// something else, or something else at the store's path, is refused with its mode kept.
TEST(SqlitePrefStore, AFileThatIsNotTheGamesStoreKeepsItsModeWhenItIsRefused) {
  const fs::perms wide =
      fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read | fs::perms::others_read;
  const fs::perms own = fs::perms::owner_read | fs::perms::owner_write;
  struct Case {
    const char* what;
    bool link;           // the store's path is a symbolic link to the target
    bool store;          // the target is a store of the game's (else a text file)
    bool default_place;  // the path is where the game keeps its store by default
    bool opens;
  } cases[] = {
      {"a link to a text file", true, false, false, false},
      {"a text file", false, false, false, false},
      {"a link to a store, named by the player", true, true, false, true},
      {"a link to a store at the game's own place", true, true, true, false},
      {"a store at the game's own place", false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ScopedTempDir dir;
    testing::ScopedEnv data_home("XDG_DATA_HOME", dir.path().c_str());
    const fs::path target = dir.path() / "other" / (c.store ? "store.sqlite3" : "decoy.txt");
    fs::create_directories(target.parent_path());
    if (c.store) {
      ASSERT_NE(SqlitePrefStore::open(target.string(), nullptr), nullptr);
    } else {
      std::ofstream(target) << "keep\n";
    }
    fs::permissions(target, wide);
    const fs::path path = c.default_place ? fs::path(default_prefs_path()) : dir.path() / "s" / "p.sqlite3";
    fs::create_directories(path.parent_path());
    if (c.link)
      fs::create_symlink(target, path);
    else if (target != path)
      fs::rename(target, path);
    const fs::path file = c.link ? target : path;

    std::string error;
    auto store = SqlitePrefStore::open(path.string(), &error);
    EXPECT_EQ(store != nullptr, c.opens) << error;
    EXPECT_EQ(mode_of(file), c.opens ? own : wide);
    if (c.store && !c.opens) {
      EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    }
    if (!c.store) {
      EXPECT_EQ(testing::read_text_file(file.string()), "keep\n");
    }
  }
}

// A VFS over the default one that copies the store's folder, every file's bytes, just before each
// change SQLite makes to a file (a write, a truncation, a deletion): the folder as a copy taken at
// any moment of a write would find it, as the browser's sync of the data folder may.
class FolderCopies {
 public:
  using Folder = std::map<std::string, std::string>;

  explicit FolderCopies(fs::path folder) : folder_(std::move(folder)) {
    real_ = sqlite3_vfs_find(nullptr);
    vfs_ = *real_;
    vfs_.iVersion = 2;
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.zName = "flick-folder-copies";
    vfs_.pAppData = this;
    vfs_.xOpen = open;
    vfs_.xDelete = [](sqlite3_vfs* v, const char* name, int sync) {
      auto* self = of(v);
      self->copy();
      return self->real_->xDelete(self->real_, name, sync);
    };
    vfs_.xAccess = [](sqlite3_vfs* v, const char* name, int flags, int* out) {
      return of(v)->real_->xAccess(of(v)->real_, name, flags, out);
    };
    vfs_.xFullPathname = [](sqlite3_vfs* v, const char* name, int size, char* out) {
      return of(v)->real_->xFullPathname(of(v)->real_, name, size, out);
    };
    vfs_.xDlOpen = nullptr;
    vfs_.xDlError = nullptr;
    vfs_.xDlSym = nullptr;
    vfs_.xDlClose = nullptr;
    vfs_.xRandomness = [](sqlite3_vfs* v, int n, char* out) { return of(v)->real_->xRandomness(of(v)->real_, n, out); };
    vfs_.xSleep = [](sqlite3_vfs* v, int us) { return of(v)->real_->xSleep(of(v)->real_, us); };
    vfs_.xCurrentTime = [](sqlite3_vfs* v, double* out) { return of(v)->real_->xCurrentTime(of(v)->real_, out); };
    vfs_.xGetLastError = [](sqlite3_vfs* v, int n, char* out) {
      return of(v)->real_->xGetLastError(of(v)->real_, n, out);
    };
    vfs_.xCurrentTimeInt64 = [](sqlite3_vfs* v, sqlite3_int64* out) {
      return of(v)->real_->xCurrentTimeInt64(of(v)->real_, out);
    };
    sqlite3_vfs_register(&vfs_, 1);  // the default while this lives
  }
  ~FolderCopies() {
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }
  FolderCopies(const FolderCopies&) = delete;
  FolderCopies& operator=(const FolderCopies&) = delete;

  // Copies are taken only while this is on.
  void record(bool on) { on_ = on; }
  std::vector<Folder>& copies() { return copies_; }
  Folder now() const {
    Folder folder;
    for (const auto& entry : fs::directory_iterator(folder_))
      if (entry.is_regular_file())
        folder[entry.path().filename().string()] = testing::read_text_file(entry.path().string());
    return folder;
  }

 private:
  struct File {
    sqlite3_file base;
    FolderCopies* owner;
    sqlite3_file* real;
  };
  static FolderCopies* of(sqlite3_vfs* v) { return static_cast<FolderCopies*>(v->pAppData); }
  static sqlite3_file* real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
  void copy() {
    if (on_) copies_.push_back(now());
  }

  static int open(sqlite3_vfs* v, const char* name, sqlite3_file* file, int flags, int* out_flags) {
    auto* f = reinterpret_cast<File*>(file);
    f->owner = of(v);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    int rc = of(v)->real_->xOpen(of(v)->real_, name, f->real, flags, out_flags);
    file->pMethods = f->real->pMethods ? &kMethods : nullptr;
    return rc;
  }

  static inline const sqlite3_io_methods kMethods = {
      1,
      [](sqlite3_file* f) { return real(f)->pMethods->xClose(real(f)); },
      [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) { return real(f)->pMethods->xRead(real(f), out, n, at); },
      [](sqlite3_file* f, const void* in, int n, sqlite3_int64 at) {
        reinterpret_cast<File*>(f)->owner->copy();
        return real(f)->pMethods->xWrite(real(f), in, n, at);
      },
      [](sqlite3_file* f, sqlite3_int64 size) {
        reinterpret_cast<File*>(f)->owner->copy();
        return real(f)->pMethods->xTruncate(real(f), size);
      },
      [](sqlite3_file* f, int flags) { return real(f)->pMethods->xSync(real(f), flags); },
      [](sqlite3_file* f, sqlite3_int64* size) { return real(f)->pMethods->xFileSize(real(f), size); },
      [](sqlite3_file* f, int level) { return real(f)->pMethods->xLock(real(f), level); },
      [](sqlite3_file* f, int level) { return real(f)->pMethods->xUnlock(real(f), level); },
      [](sqlite3_file* f, int* out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); },
      [](sqlite3_file* f, int op, void* arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); },
      [](sqlite3_file* f) { return real(f)->pMethods->xSectorSize(real(f)); },
      [](sqlite3_file* f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); },
  };

  fs::path folder_;
  sqlite3_vfs* real_ = nullptr;
  sqlite3_vfs vfs_{};
  bool on_ = false;
  std::vector<Folder> copies_;
};

// The browser keeps the store's folder by copying it whole; whatever moment a copy is taken, even in
// the middle of a write, it must open as the store before the write or after it.
TEST(SqlitePrefStore, ACopyOfTheFolderTakenAnyTimeDuringAWriteWithARollbackJournalIsTheOldStoreOrTheNew) {
  struct Case {
    const char* name;
    void (*write)(PrefStore&);
    std::optional<std::int32_t> best_after;
    std::size_t long_after;
  };
  const std::string longer(9000, 'y');  // spans pages, so a half-written file would show
  static const std::string kLonger = longer;
  const Case cases[] = {
      {"an integer replaced", [](PrefStore& s) { s.set_int("best", 2); }, 2, 5000},
      {"a long string replaced", [](PrefStore& s) { s.set_string("long", kLonger); }, 1, 9000},
      {"everything deleted", [](PrefStore& s) { s.delete_all(); }, std::nullopt, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ScopedTempDir dir;
    const fs::path path = dir.path() / "store" / "prefs.sqlite3";
    FolderCopies copies(path.parent_path());
    {
      std::string error;
      auto store = SqlitePrefStore::open(path.string(), &error, SqliteJournal::kRollback);
      ASSERT_NE(store, nullptr) << error;
      store->set_int("best", 1);
      store->set_string("long", std::string(5000, 'x'));
      // At rest the folder is the database alone: a copy of it is one file.
      EXPECT_EQ(copies.now().size(), 1u);
      copies.record(true);
      c.write(*store);
      copies.record(false);
      EXPECT_EQ(copies.now().size(), 1u);
    }
    std::vector<FolderCopies::Folder> taken = copies.copies();
    ASSERT_GE(taken.size(), 3u) << "the write made too few changes to test";
    EXPECT_TRUE(std::any_of(taken.begin(), taken.end(), [](const auto& f) { return f.count("prefs.sqlite3-journal"); }))
        << "no copy caught the write's journal";
    taken.push_back(copies.now());
    int old_ones = 0, new_ones = 0;
    for (std::size_t i = 0; i < taken.size(); ++i) {
      testing::ScopedTempDir restored;
      for (const auto& [name, bytes] : taken[i]) std::ofstream(restored.path() / name, std::ios::binary) << bytes;
      std::string error;
      auto store =
          SqlitePrefStore::open((restored.path() / "prefs.sqlite3").string(), &error, SqliteJournal::kRollback);
      ASSERT_NE(store, nullptr) << "copy " << i << ": " << error;
      std::optional<std::int32_t> best = store->find_int("best");
      std::size_t long_size = store->get_string("long").size();
      const bool old_store = best == 1 && long_size == 5000;
      const bool new_store = best == c.best_after && long_size == c.long_after;
      EXPECT_TRUE(old_store || new_store) << "copy " << i << " of " << taken.size() << " is torn: best "
                                          << (best ? std::to_string(*best) : "absent") << ", long " << long_size;
      old_ones += old_store;
      new_ones += new_store && !old_store;
      RawDb raw(restored.path() / "prefs.sqlite3");
      EXPECT_EQ(raw.text("PRAGMA integrity_check"), "ok") << "copy " << i;
    }
    EXPECT_GT(old_ones, 0);
    EXPECT_GT(new_ones, 0);
  }
}

}  // namespace
}  // namespace flick
