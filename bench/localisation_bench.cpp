// The language tables: loading both shipped tables, and 10,000 text lookups in the current
// language (each lookup reads the language index from the store once).
#include <benchmark/benchmark.h>

#include "localisation/DataTableManager.h"
#include "support/test_world.h"

namespace flick {
namespace {

// One table component in a scene that is loaded and run for a frame, so that both benchmarks start
// from the same setup.
struct TablesWorld {
  testing::TestWorld world{FLICK_ASSETS_DIR};
  DataTableManager* tables = nullptr;
  TablesWorld() {
    world.add_scene("S", R"({"objects": [{"name": "Tables", "components": [{"type": "DataTableManager",
      "csv_Language": "tables/language.csv", "csv_Character": "tables/character.csv", "KR": true, "JP": true,
      "CN": true, "LANG_5": true, "LANG_6": true, "LANG_7": true, "LANG_8": true, "LANG_9": true, "LANG_10": true}]}]})");
    world.load("S");
    world.run_frames(1);
    tables = world.engine().find("Tables")->get_component<DataTableManager>();
  }
};

void BM_LoadShippedTables(benchmark::State& state) {
  TablesWorld w;
  for (auto _ : state) {
    // Emptied inside the timed loop, so the figure also includes freeing the rows of the iteration
    // before.
    w.tables->refLanguage.clear();
    w.tables->refCharacter.clear();
    w.tables->Initialize();
    benchmark::DoNotOptimize(w.tables->refLanguage.size());
  }
  // Read after the loop so that it adds nothing to the timing; a log line left by the setup or by
  // any iteration fails the run.
  if (!w.world.log().empty()) state.SkipWithError(w.world.log().front().c_str());
  state.counters["language_rows"] = static_cast<double>(w.tables->refLanguage.size());
}
BENCHMARK(BM_LoadShippedTables)->Unit(benchmark::kMicrosecond);

void BM_TenThousandLookups(benchmark::State& state) {
  TablesWorld w;
  w.world.prefs().set_int("Language", 1);
  std::vector<int> keys;
  // Keys come from the table itself because each lookup's result is dereferenced directly. The
  // table must have at least one row, as the index is taken modulo the key count: with 300 keys, i
  // = 301 reads key 1.
  for (const auto& [key, _] : w.tables->refLanguage) keys.push_back(key);
  for (auto _ : state) {
    std::size_t bytes = 0;
    for (int i = 0; i < 10'000; ++i) bytes += w.tables->GetLanguageData(keys[i % keys.size()])->size();
    benchmark::DoNotOptimize(bytes);
  }
}
BENCHMARK(BM_TenThousandLookups)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace flick
