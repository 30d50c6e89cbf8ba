/*
 * Runs the game binary once for each language index from 0 to 9 and compares the text and font of
 * six labels with the lists written out here. Each run is a separate process that writes a JSON
 * snapshot, which run_labels reads back into a map from object path to text and font. The lists
 * are indexed by the language number, so their order must match the indices the player takes.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "support/process.h"

namespace flick::testing {
namespace {

using Texts = std::vector<std::string>;

struct Label {
  std::string text, font;
};

// Runs the headless player on the binding scene under one language and reads the labels from
// its snapshot.
std::map<std::string, Label> run_labels(int language, std::string& log) {
  TempDir dir;
  std::string snapshot = dir.file("snapshot.json");
  ProcessResult r =
      run_process(std::string(FLICKGAME_BINARY) +
                  " --headless --assets " FLICK_TEST_DATA_DIR
                  "/localisation_assets --scene Localised --prefs :memory: --frames 2 --pref Language=int:" +
                  std::to_string(language) + " --snapshot " + snapshot);
  log = r.output;
  std::map<std::string, Label> labels;
  // A failed run returns an empty map, so the size check in the test fails and prints the log, and
  // no snapshot is parsed.
  if (r.exit_code != 0) return labels;
  auto s = nlohmann::json::parse(read_text_file(snapshot));
  for (const auto& o : s["objects"])
    for (const auto& c : o["components"])
      if (c["type"] == "UILabel")
        labels[o["path"]] = {c["fields"]["text"].get<std::string>(), c["fields"]["font"].get<std::string>()};
  return labels;
}

TEST(LocalisationScenario, EveryBindingUnderEveryLanguage) {
  // Portuguese (8) is switched off in the scene's table manager: its rows show English.
  const Texts play = {"PLAY", "시작", "プレイ", "开始", "開始", "JOUER", "JUGAR", "SPIELEN", "PLAY", "ИГРАТЬ"};
  // Entry 0 is empty while entry 8 reads "Loading...", so this label differs between the English
  // run and the run that falls back to English.
  const Texts loading = {"",           "로딩 중...",    "読み込み中...", "加载中...",
                         "載入中...",  "Chargement...", "Cargando...",   "Wird geladen...",
                         "Loading...", "Загрузка..."};
  // The suffix goes between the rank number and the bracket: language 1 gives "57 (Rank 12위)", and
  // the empty entries 0 and 8 give "57 (Rank 12)".
  const Texts rank = {"", "위", "位", "名", "名", "e", ".º", ".", "", "-е"};
  const Texts scores = {"SCORE\nBEST",    "점수\n최고 점수",       "スコア\nベストスコア",     "得分\n最高得分",
                        "得分\n最高得分", "SCORE\nMEILLEUR SCORE", "PUNTOS\nMEJOR PUNTUACIÓN", "PUNKTE\nBESTWERT",
                        "SCORE\nBEST",    "СЧЁТ\nРЕКОРД"};
  // Entry 8 is Portuguese here, so this label does not follow the table manager's fallback to
  // English.
  const Texts thanks = {"Thanks", "고마워요", "ありがとう", "谢谢",     "謝謝",
                        "Merci",  "Gracias",  "Danke",      "Obrigado", "Спасибо"};
  const Texts fonts = {"UI_EN", "UI_KO", "UI_JA", "UI_ZH_HANS", "UI_ZH_HANT",
                       "UI_FR", "UI_ES", "UI_DE", "UI_PT",      "UI_RU"};
  // The font changes at indices 0, 1 and 4 and holds in between: 2 and 3 keep UI_KO, and 5 to 9
  // keep UI_ZH_HANT.
  const Texts thanks_font = {"UI_EN",      "UI_KO",      "UI_KO",      "UI_KO",      "UI_ZH_HANT",
                             "UI_ZH_HANT", "UI_ZH_HANT", "UI_ZH_HANT", "UI_ZH_HANT", "UI_ZH_HANT"};
  const Texts logo_font = {"UI_EN", "UI_KO", "UI_JA", "UI_ZH_HANS", "UI_ZH_HANT",
                           "UI_EN", "UI_EN", "UI_EN", "UI_EN",      "UI_EN"};
  for (int k = 0; k <= 9; ++k) {
    SCOPED_TRACE("language " + std::to_string(k));
    std::string log;
    auto labels = run_labels(k, log);
    // Stops before the lookups below, because operator[] on the map would quietly add an empty
    // label for a missing path.
    ASSERT_EQ(labels.size(), 6u) << log;
    EXPECT_EQ(log.find("error"), std::string::npos) << log;
    EXPECT_EQ(labels["Labels/Play"].text, play[k]);
    EXPECT_EQ(labels["Labels/Loading"].text, loading[k]);
    EXPECT_EQ(labels["Labels/Rank"].text, "57 (Rank 12" + rank[k] + ")");
    EXPECT_EQ(labels["Labels/Scores"].text, scores[k]);
    for (const char* row_label : {"Labels/Play", "Labels/Loading", "Labels/Rank", "Labels/Scores"})
      EXPECT_EQ(labels[row_label].font, fonts[k]) << row_label;
    EXPECT_EQ(labels["Labels/Thanks"].text, thanks[k]);
    EXPECT_EQ(labels["Labels/Thanks"].font, thanks_font[k]);
    EXPECT_EQ(labels["Labels/Logo"].text, "FLICK");
    EXPECT_EQ(labels["Labels/Logo"].font, logo_font[k]);
  }
}

}  // namespace
}  // namespace flick::testing
