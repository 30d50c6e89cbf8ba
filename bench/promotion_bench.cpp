// The house ad's busiest frame: the one in which the 519 cell requests made after the first
// cell are answered from the cached sheet (the shipped sample, 108 lines), with everything the
// answers set off (the selection and its picture request, the event check). CPU time per frame.
#include <benchmark/benchmark.h>

#include "promotion/GDriver.h"
#include "promotion/promo_world.h"

namespace flick::testing {
namespace {

void BM_HouseAdCachedCellsFrame(benchmark::State& state) {
  const std::string sheet =
      read_text_file(std::string(FLICK_ASSETS_DIR) + "/promotion/sheets/1qvt-house-ad_sample.tsv");
  const std::string scene = R"({"objects": [
    {"name": "Sheets", "components": [{"type": "GoSheets"}]},
    {"name": "HouseAd", "components": [{"type": "GDriver", "Portrait": true, "APPID": "com.marlwoods.qvt",
      "URL_GSHEET": "1qvt-house-ad_sample", "AD_OB": "AD_OB", "sheets": "Sheets", "Img_Texture": "AD_OB/Picture",
      "NextScene": "Next"}]},
    {"name": "AD_OB", "components": [], "children": [{"name": "Picture", "components": [{"type": "UITexture"}]}]}]})";
  std::int64_t answered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    {
      PromoWorld w;
      w.serve(PromoWorld::sheet_route("1qvt-house-ad_sample"), sheet);
      w.world().add_scene("Ad", scene);
      w.world().load("Ad");
      GDriver* d = w.engine().find("HouseAd")->get_component<GDriver>();
      // Until the first cell has arrived: the other 519 requests are then waiting for the next frame.
      for (int i = 0; i < 60 && d->APP_ID[0].empty(); ++i) w.frame();
      state.ResumeTiming();
      w.frame();
      state.PauseTiming();
      if (d->EVENT[1].APP_ID_ != "com.marlwoods.qvt" || d->URL_STORE[4].empty()) {
        state.SkipWithError("the cells were not answered in that frame");
        break;
      }
      answered += 519;
    }
    state.ResumeTiming();
  }
  state.counters["cells"] = benchmark::Counter(static_cast<double>(answered), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_HouseAdCachedCellsFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace flick::testing
