// The SQLite preference store: opening, what lands in the file, and surviving a killed process.
// Behaviour it shares with the memory store is in tests/platform/runtime/pref_store_test.cpp.
#include "backends/sqlite/sqlite_pref_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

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

}  // namespace
}  // namespace flick
