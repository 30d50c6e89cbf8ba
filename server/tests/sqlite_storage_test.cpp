// The SQLite store's files: an older file brought up to date, the files' mode, and the WAL kept bounded under
// readers that never pause.
#include "services/sqlite_storage.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "services/crypto.h"

namespace flick::services::testing {
namespace {

namespace fs = std::filesystem;

class SqliteFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/flicksqlite-XXXXXX";
    ASSERT_NE(::mkdtemp(folder), nullptr);
    folder_ = folder;
    path_ = folder_ + "/services.sqlite3";
  }
  void TearDown() override { fs::remove_all(folder_); }

  // Runs SQL on the file with SQLite itself, as an older version of the service would have.
  void exec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* message = nullptr;
    int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
    std::string text = message ? message : "";
    sqlite3_free(message);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << text;
  }

  std::string folder_, path_;
};

TEST_F(SqliteFiles, AnOlderFileGetsItsRankTreeAndItsTokensExpire) {
  // The first version's schema and data: five bests, one tie, and a live token without an expiry.
  exec(R"sql(
    PRAGMA journal_mode=WAL;
    CREATE TABLE players(id TEXT PRIMARY KEY, secret_hash TEXT NOT NULL, display_name TEXT NOT NULL, token_hash TEXT);
    CREATE UNIQUE INDEX players_by_token ON players(token_hash);
    CREATE TABLE scores(board TEXT NOT NULL, player TEXT NOT NULL, score INTEGER NOT NULL, PRIMARY KEY(board, player))
      WITHOUT ROWID;
    CREATE INDEX scores_by_rank ON scores(board, score, player);
    CREATE TABLE unlocks(player TEXT NOT NULL, achievement TEXT NOT NULL, unlocked_at INTEGER NOT NULL,
      PRIMARY KEY(player, achievement)) WITHOUT ROWID;
    CREATE TABLE submissions(player TEXT NOT NULL, at INTEGER NOT NULL);
    INSERT INTO players VALUES('player-old-0001', 'x', 'Old One', ')sql" +
       sha256_hex("an-old-token") + R"sql(');
    INSERT INTO scores VALUES('best', 'player-old-0001', 3), ('best', 'player-old-0002', 1),
      ('best', 'player-old-0003', 3), ('best', 'player-old-0004', 0), ('other', 'player-old-0001', 900000000);
  )sql");
  ::chmod(path_.c_str(), 0644);
  for (int open = 0; open < 2; ++open) {  // the second open finds the file up to date and changes nothing
    SqliteStorage storage(path_);
    EXPECT_EQ(storage.player_count("best"), 4) << open;
    EXPECT_EQ(storage.standing("best", "player-old-0002")->better, 2) << open;
    EXPECT_EQ(storage.standing("best", "player-old-0003")->better, 0) << open;
    EXPECT_EQ(storage.standing("other", "player-old-0001")->players, 1) << open;
    EXPECT_FALSE(storage.player_for_token(sha256_hex("an-old-token"), 0).has_value()) << open;
    EXPECT_EQ(storage.find_player("player-old-0001")->display_name, "Old One") << open;
  }
  SqliteStorage storage(path_);
  EXPECT_EQ(storage.submit_best("best", "player-old-0004", 2).better, 2);
  storage.replace_token("player-old-0001", sha256_hex("a-new-token"), 100, 10);
  EXPECT_EQ(storage.player_for_token(sha256_hex("a-new-token"), 109), "player-old-0001");
  EXPECT_FALSE(storage.player_for_token(sha256_hex("a-new-token"), 110).has_value());
  // The file made under a wider mode is narrowed with its WAL files.
  for (const char* suffix : {"", "-wal", "-shm"}) {
    struct stat info {};
    ASSERT_EQ(::stat((path_ + suffix).c_str(), &info), 0) << suffix;
    EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
  }
}

TEST_F(SqliteFiles, ANewFileAndItsWalFilesAreTheOwnersAlone) {
  mode_t before = ::umask(022);
  {
    SqliteStorage storage(path_);
    storage.submit_best("best", "player-new-0001", 2);
    for (const char* suffix : {"", "-wal", "-shm"}) {
      struct stat info {};
      ASSERT_EQ(::stat((path_ + suffix).c_str(), &info), 0) << suffix;
      EXPECT_EQ(info.st_mode & 0777, 0600u) << suffix;
    }
  }
  ::umask(before);
}

TEST_F(SqliteFiles, TheWalStaysBoundedWhileReadersNeverPause) {
  // A small bound, so that a few thousand commits would pass it many times over if nothing emptied the WAL.
  SqliteOptions options;
  options.wal_truncate_pages = 200;
  SqliteStorage storage(path_, options);
  storage.submit_best("best", "player-reader-0001", 1);
  std::atomic<bool> done{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 4; ++r)
    readers.emplace_back([&] {
      while (!done) {
        storage.standing("best", "player-reader-0001");
        storage.top("best", 10);
      }
    });
  std::uintmax_t largest = 0;
  for (int i = 0; i < 1500; ++i) {
    storage.submit_best("best", "player-writer-" + std::to_string(i), i % 4);
    std::error_code ec;
    std::uintmax_t size = fs::file_size(path_ + "-wal", ec);
    if (!ec) largest = std::max(largest, size);
  }
  done = true;
  for (std::thread& t : readers) t.join();
  // The bound plus the commits that land while one truncation waits for the readers of its moment.
  const std::uintmax_t page = 4096 + 24;  // a WAL frame: the page and its header
  EXPECT_LT(largest, 2 * 200 * page) << "the WAL grew to " << largest << " bytes";
  EXPECT_GT(largest, 0u);
}

}  // namespace
}  // namespace flick::services::testing
