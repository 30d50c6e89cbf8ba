// The cost of storing and loading the save record: SaveData and GetClass of the real GameData on
// the SQLite store, beside a bare SQLite upsert of the same bytes, so that the share of the
// cipher and the JSON shows. Each reports p50 and p99 in microseconds.
//
//   build/bench/flick_bench --benchmark_filter=Save
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>

#include "backends/sqlite/sqlite_pref_store.h"
#include "persistence/DataManager.h"
#include "persistence/SecurePrefsPro2.h"
#include "persistence/game_run.h"
#include "support/process.h"

namespace flick {
namespace {

// Times every iteration of `body` and reports the median and the 99th percentile.
template <class Body>
void timed(benchmark::State& state, Body body) {
  std::vector<double> micros;
  micros.reserve(100000);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    body();
    micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(micros.begin(), micros.end());
  if (micros.empty()) return;
  state.counters["p50_us"] = micros[micros.size() / 2];
  state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
}

// The store's key string, as the shipped settings file gives it.
std::string store_key() {
  Settings settings;
  std::string error;
  if (!settings.load_file(std::string(FLICK_ASSETS_DIR) + "/settings.json", &error)) throw std::runtime_error(error);
  return settings.get("store_key");
}

// A played-in record: a name, some progress, a few owned skins.
GameData sample_record() {
  GameData g;
  g.playerName = "0123456789AB";
  g.MAX_SCORE = 17;
  g.Equiped_Skin = 5;
  for (int i : {1, 4, 5, 9, 120}) (*g.Skin_Bool)[i] = true;
  return g;
}

struct SaveWorld {
  testing::TempDir dir;
  std::unique_ptr<SqlitePrefStore> prefs;
  std::unique_ptr<testing::GameRun> run;
  DataManager* data = nullptr;
  SaveWorld() {
    std::string error;
    prefs = SqlitePrefStore::open(dir.file("prefs.sqlite3"), &error);
    run = std::make_unique<testing::GameRun>(*prefs, store_key());
    run->add_scene("Main", R"({"objects": [{"name": "Save", "components": [{"type": "DataManager"}]}]})");
    run->load("Main");
    run->run_frames(1);
    data = run->engine().find_object_of_type<DataManager>();
    data->gameData = sample_record();
  }
};

void BM_SaveData(benchmark::State& state) {
  SaveWorld w;
  int n = 0;
  timed(state, [&] {
    w.data->gameData.MAX_SCORE = ++n;
    w.data->SaveData();
  });
}
BENCHMARK(BM_SaveData)->Unit(benchmark::kMicrosecond);

void BM_SaveGetClass(benchmark::State& state) {
  SaveWorld w;
  w.data->SaveData();
  timed(state, [&] { benchmark::DoNotOptimize(SecurePrefsPro2::GetClass<GameData>("gameData")); });
}
BENCHMARK(BM_SaveGetClass)->Unit(benchmark::kMicrosecond);

// Only the record's JSON and cipher, no store: what SaveData adds to the upsert.
void BM_SaveEncipherOnly(benchmark::State& state) {
  SecurePrefsPro2::Init(store_key());
  const GameData g = sample_record();
  timed(state, [&] { benchmark::DoNotOptimize(SecurePrefsPro2::encipher(write_record_json(g))); });
}
BENCHMARK(BM_SaveEncipherOnly)->Unit(benchmark::kMicrosecond);

// A bare upsert of the same key and value bytes, in the store's table layout, one transaction
// each. Arg 1: synchronous=NORMAL (the store's setting: survives the process dying); arg 2:
// synchronous=FULL (also survives a power cut).
void BM_SaveBareSqliteUpsert(benchmark::State& state) {
  testing::TempDir dir;
  sqlite3* db = nullptr;
  sqlite3_open(dir.file("bare.sqlite3").c_str(), &db);
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, state.range(0) == 2 ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr, nullptr,
               nullptr);
  sqlite3_exec(db,
               "CREATE TABLE entries(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, int_value INTEGER, "
               "text_value BLOB) WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* upsert = nullptr;
  sqlite3_prepare_v2(db,
                     "INSERT INTO entries(key, kind, int_value, text_value) VALUES(?1, 1, NULL, ?2) "
                     "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, text_value = excluded.text_value",
                     -1, &upsert, nullptr);
  SecurePrefsPro2::Init(store_key());
  const std::string key = SecurePrefsPro2::entry_name("gameData");
  const std::string value = SecurePrefsPro2::encipher(write_record_json(sample_record()));
  timed(state, [&] {
    sqlite3_bind_blob64(upsert, 1, key.data(), key.size(), SQLITE_STATIC);
    sqlite3_bind_blob64(upsert, 2, value.data(), value.size(), SQLITE_STATIC);
    if (sqlite3_step(upsert) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db));
    sqlite3_reset(upsert);
  });
  sqlite3_finalize(upsert);
  sqlite3_close(db);
}
BENCHMARK(BM_SaveBareSqliteUpsert)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace flick
