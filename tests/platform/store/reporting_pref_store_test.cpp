// The preference store as the game reaches it, over a real SQLite file that fails: a damaged page
// and another process holding the write lock. Each failure is one error line and a default; the
// save path still sees the failure through raising().
#include "platform/store/reporting_pref_store.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <fstream>

#include "backends/sqlite/sqlite_pref_store.h"
#include "platform/core/log.h"
#include "support/scoped.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

// Overwrites the store's second page (the entries' table) with bytes no page starts with.
void damage_entries_page(const std::filesystem::path& file) {
  std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(4096);
  const std::string garbage(64, '\xff');
  f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
}

struct Reported {
  Log log;
  CaptureSink lines;
  Reported() { log.add_sink(&lines); }
  int count_starting(const std::string& prefix) const {
    return static_cast<int>(std::count_if(lines.lines.begin(), lines.lines.end(),
                                          [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }
};

TEST(ReportingPrefStore, ADamagedStoreGivesDefaultsWithOneLinePerKey) {
  ScopedTempDir dir;
  const auto file = dir.path() / "prefs.sqlite3";
  {
    auto store = SqlitePrefStore::open(file.string(), nullptr);
    store->set_int("fps", 1);
  }
  damage_entries_page(file);
  std::string error;
  auto store = SqlitePrefStore::open(file.string(), &error);
  ASSERT_NE(store, nullptr) << error;
  Reported r;
  ReportingPrefStore prefs(*store);
  prefs.report_to(&r.log);

  for (int frame = 0; frame < 3; ++frame) EXPECT_EQ(prefs.get_int("fps", 0), 0);  // read every frame
  EXPECT_EQ(prefs.get_string("VERSION", "none"), "none");
  EXPECT_FALSE(prefs.has_key("fps"));
  prefs.set_int("bgm", 1);
  EXPECT_TRUE(prefs.entries().empty());
  EXPECT_EQ(r.count_starting("error: the preference store cannot read \"fps\": preferences: read: database disk "
                             "image is malformed; the default is used"),
            1);
  EXPECT_EQ(r.count_starting("error: the preference store cannot read \"VERSION\""), 1);
  EXPECT_EQ(r.count_starting("error: the preference store cannot write \"bgm\""), 1);
  EXPECT_EQ(r.count_starting("error: the preference store cannot list"), 1);
  EXPECT_EQ(r.lines.lines.size(), 4u);
  // The save path's own rule needs the failure itself.
  EXPECT_THROW(prefs.raising().set_string("gameData", "x"), std::runtime_error);
  EXPECT_THROW(prefs.raising().has_key("gameData"), std::runtime_error);
}

TEST(ReportingPrefStore, AHeldWriteLockFailsTheWriteButNotTheGame) {
  ScopedTempDir dir;
  const auto file = dir.path() / "prefs.sqlite3";
  auto store = SqlitePrefStore::open(file.string(), nullptr);
  Reported r;
  ReportingPrefStore prefs(*store);
  prefs.report_to(&r.log);
  prefs.set_int("bgm", 0);

  // Another process takes the write lock and keeps it past the store's wait.
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  prefs.set_int("bgm", 1);
  EXPECT_EQ(r.count_starting("error: the preference store cannot write \"bgm\": preferences: write: database is "
                             "locked; the value is not stored"),
            1);
  EXPECT_EQ(prefs.get_int("bgm", -1), 0) << "reads go on, and the stored value is the one before";
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);

  prefs.set_int("bgm", 1);
  EXPECT_EQ(prefs.get_int("bgm", -1), 1);
  EXPECT_EQ(r.lines.lines.size(), 1u);
}

}  // namespace
}  // namespace flick::testing
