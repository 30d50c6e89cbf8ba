/*
 * Checks that the language and character tables load from CSV text and that GetLanguageData picks
 * the column for the stored language index. A scene with the table component is run first; tests
 * can then change the "Language" preference and look rows up again without a reload. An index
 * outside 0 to 9 gives an empty text, while a missing row gives nothing and an error line. Loading
 * takes the language table first and stops at the first bad line, keeping the rows already read.
 */
#include <gtest/gtest.h>

#include "localisation/DataTableManager.h"
#include "localisation/localisation_world.h"

namespace flick::testing {
namespace {

using Texts = std::vector<std::string>;

TEST(DataTableManager, LooksRowsUpInTheCurrentLanguage) {
  LocalisationWorld w;
  w.run_scene(LocalisationWorld::tables_object(), 0);
  DataTableManager& t = w.tables();
  EXPECT_EQ(DataTableManager::Instance.get(), &t);
  Texts row1;
  // Only the preference changes between the ten lookups, so an index cached at start-up would give
  // "Play" each time.
  for (int k = 0; k <= 9; ++k) {
    w.prefs().set_int("Language", k);  // read afresh by every lookup
    row1.push_back(t.GetLanguageData(1).value_or("(none)"));
  }
  EXPECT_EQ(row1, (Texts{"Play", "시작", "プレイ", "开始", "開始", "Jouer", "Jugar", "Spielen", "Jogar", "Играть"}));
  EXPECT_EQ(t.refCharacter.at(12).BUY_PRICE, 4000);
  EXPECT_EQ(t.refCharacter.at(1).ETC, "starter");
  EXPECT_TRUE(w.errors().empty());
}

// A clear flag and an empty cell are treated differently. The flag swaps the whole column for
// English, as with "Seven" for index 2, while an empty cell in a shown column is returned as it
// is.
TEST(DataTableManager, ClearedFlagsShowEnglishAndEmptyCellsStayEmpty) {
  LocalisationWorld w;
  // Only the Korean and Russian columns are shown.
  w.run_scene(LocalisationWorld::tables_object(R"("KR": true, "LANG_10": true)"), 1);
  DataTableManager& t = w.tables();
  EXPECT_EQ(t.GetLanguageData(7), "") << "row 7 has no Korean text and there is no fallback";
  EXPECT_EQ(t.GetLanguageData(1), "시작");
  w.prefs().set_int("Language", 2);
  EXPECT_EQ(t.GetLanguageData(7), "Seven") << "the Japanese flag is clear";
  EXPECT_EQ(t.GetLanguageData(1), "Play");
  // Index 9 is the column behind the LANG_10 flag: the flag counts from 1, the index from 0.
  w.prefs().set_int("Language", 9);
  EXPECT_EQ(t.GetLanguageData(43), "-е");
  w.prefs().set_int("Language", 0);
  EXPECT_EQ(t.GetLanguageData(43), "") << "the rank suffix is empty in English";
  w.prefs().delete_key("Language");
  EXPECT_EQ(t.GetLanguageData(1), "Play") << "an absent index reads as English";
  EXPECT_TRUE(w.errors().empty());
}

// Key 999 has no row, yet neither 12 nor -1 logs anything, because the range test comes before the
// lookup.
TEST(DataTableManager, IndexOutsideTheLanguagesGivesTheEmptyTextWithoutTheTable) {
  LocalisationWorld w;
  w.run_scene(LocalisationWorld::tables_object(), 12);
  EXPECT_EQ(w.tables().GetLanguageData(1), "");
  EXPECT_EQ(w.tables().GetLanguageData(999), "") << "the table is not consulted";
  w.prefs().set_int("Language", -1);
  EXPECT_EQ(w.tables().GetLanguageData(999), "");
  EXPECT_TRUE(w.errors().empty());
}

TEST(DataTableManager, MissingRowIsAnErrorLineAndGivesNothing) {
  LocalisationWorld w;
  w.run_scene(LocalisationWorld::tables_object(), 1);
  // nullopt and not "" is what lets a caller tell a missing row from an empty cell.
  EXPECT_EQ(w.tables().GetLanguageData(999), std::nullopt);
  EXPECT_EQ(w.errors(), (Texts{"error: \"Tables\" (DataTableManager): GetLanguageData(999): the key 999 is not in "
                               "the language table"}));
}

// Counts the reads of the language index.
class CountingPrefs : public PrefStore {
 public:
  // Holds the real values; each call is passed on to it, so the engine sees an ordinary store.
  std::unique_ptr<PrefStore> inner = make_memory_pref_store();
  mutable int language_reads = 0;
  std::optional<std::int32_t> find_int(std::string_view key) const override {
    if (key == "Language") ++language_reads;
    return inner->find_int(key);
  }
  std::optional<std::string> find_string(std::string_view key) const override { return inner->find_string(key); }
  void set_int(std::string_view key, std::int32_t v) override { inner->set_int(key, v); }
  void set_string(std::string_view key, std::string_view v) override { inner->set_string(key, v); }
  bool has_key(std::string_view key) const override { return inner->has_key(key); }
  void delete_key(std::string_view key) override { inner->delete_key(key); }
  void delete_all() override { inner->delete_all(); }
  std::vector<PrefEntry> entries() const override { return inner->entries(); }
};

// The engine is built by hand so that it runs on the counting store. The store, device, settings
// and assets are declared before it and so outlive the engine that is given their addresses.
TEST(DataTableManager, EachLookupReadsTheStoreOnce) {
  CountingPrefs prefs;
  FixedDevice device;
  Settings settings;
  AssetLibrary assets(FLICK_ASSETS_DIR);
  assets.add_text("t/language.csv", kSmallLanguageTable);
  assets.add_text("t/character.csv", kSmallCharacterTable);
  Engine engine({&prefs, &device, &settings, &assets});
  std::string error;
  auto desc = parse_scene_text("S", "S.scene", "{\"objects\": [" + LocalisationWorld::tables_object() + "]}", &error);
  ASSERT_TRUE(desc) << error;
  assets.add_scene(desc);
  ASSERT_TRUE(engine.load_scene_now("S", &error)) << error;
  engine.run_frame(16'667);
  auto* t = engine.find("Tables")->get_component<DataTableManager>();
  prefs.set_int("Language", 3);
  // Cleared once the scene is up, so reads made while loading stay out of the count. Fewer than
  // 100 reads would then mean a cached index, more would mean a lookup that reads twice.
  prefs.language_reads = 0;
  for (int i = 0; i < 100; ++i) t->GetLanguageData(i % 2 ? 1 : 2);
  EXPECT_EQ(prefs.language_reads, 100);
}

struct LoadCase {
  const char* name;
  std::string language, character;
  std::size_t language_rows, character_rows;
  std::string error;  // "" for none
};
// Test listings show the case's name, not its bytes.
void PrintTo(const LoadCase& c, std::ostream* os) { *os << c.name; }

class TableLoading : public ::testing::TestWithParam<LoadCase> {};

TEST_P(TableLoading, StopsAtTheFirstBadLine) {
  const LoadCase& c = GetParam();
  LocalisationWorld w;
  // Both texts are set before the scene runs, because the tables are parsed as it comes up.
  w.assets().add_text("t/language.csv", c.language);
  w.assets().add_text("t/character.csv", c.character);
  w.run_scene(LocalisationWorld::tables_object(), 0);
  EXPECT_EQ(w.tables().refLanguage.size(), c.language_rows);
  EXPECT_EQ(w.tables().refCharacter.size(), c.character_rows);
  Texts expected;
  if (!c.error.empty()) expected.push_back("error: \"Tables\" (DataTableManager): " + c.error);
  EXPECT_EQ(w.errors(), expected);
}

const std::string kLang = kSmallLanguageTable;   // 4 rows, lines 2 to 5
const std::string kChar = kSmallCharacterTable;  // 2 rows, lines 2 to 3
const std::string kLangRest = "; the rest of the language table and the whole character table are not loaded";
const std::string kCharRest = "; the rest of the character table is not loaded";

INSTANTIATE_TEST_SUITE_P(
    Loading, TableLoading,
    ::testing::Values(
        LoadCase{"Good", kLang, kChar, 4, 2, ""},
        LoadCase{"HeaderOnly", "KEY,EN,KO,JP,CN,LANG5,LANG6,LANG7,LANG8,LANG9,LANG10", "KEY", 0, 0, ""},
        LoadCase{"LanguageEndsWithLineFeed", kLang + "\n", kChar, 4, 0,
                 "t/language.csv line 6: the key \"\" is not a decimal integer" + kLangRest},
        LoadCase{"CharacterEndsWithLineFeed", kLang, kChar + "\n", 4, 2,
                 "t/character.csv line 4: the key \"\" is not a decimal integer" + kCharRest},
        LoadCase{"DuplicateKeyKeepsEarlierRows", "H\n1,a,,,,,,,,,\n2,b,,,,,,,,,\n1,c,,,,,,,,,\n3,d,,,,,,,,,", kChar, 2,
                 0, "t/language.csv line 4: the key 1 is already in the table" + kLangRest},
        LoadCase{"TooFewFields", "H\n1,a,,,,,,,,,\n2,b,c", kChar, 1, 0,
                 "t/language.csv line 3: the line has 3 fields; a language row needs 11" + kLangRest},
        LoadCase{"KeyOutOfRange", "H\n1,a,,,,,,,,,\n2147483648,b,,,,,,,,,", kChar, 1, 0,
                 "t/language.csv line 3: the key \"2147483648\" lies outside the 32-bit range" + kLangRest},
        LoadCase{"BadCharacterInteger", kLang, "H\n1,x,1,1,0,ten,0,0,", 4, 0,
                 "t/character.csv line 2: BUY_PRICE \"ten\" is not a decimal integer" + kCharRest},
        LoadCase{"EmptyLanguageText", "", kChar, 0, 2, ""}),
    [](const ::testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });

// The character table stays empty although its asset is set, because loading gives up at the unset
// language table.
TEST(DataTableManager, UnsetTableAssetIsAnErrorLine) {
  LocalisationWorld w;
  w.run_scene(R"({"name": "Tables", "components": [{"type": "DataTableManager", "csv_Character": "t/character.csv"}]})",
              0);
  EXPECT_TRUE(w.tables().refCharacter.empty());
  EXPECT_EQ(w.errors(), (Texts{"error: \"Tables\" (DataTableManager): csv_Language: no text asset is set; neither "
                               "table is loaded"}));
}

TEST(DataTableManager, CarriageReturnLineEndsLoadEveryRow) {
  LocalisationWorld w;
  // Lines are split at the line feed alone, so a carriage return stays in the last field: "j\r" in
  // row 1, but "t" in row 2, whose line has no ending. The numeric columns stand before the last
  // one, so they parse as usual.
  w.assets().add_text("t/language.csv", "H\r\n1,a,b,c,d,e,f,g,h,i,j\r\n2,k,l,m,n,o,p,q,r,s,t");
  w.assets().add_text("t/character.csv", "H\r\n1,x,1,2,3,4,5,6,etc\r\n2,y,1,2,3,4,5,6,last");
  w.run_scene(LocalisationWorld::tables_object(), 0);
  DataTableManager& t = w.tables();
  ASSERT_EQ(t.refLanguage.size(), 2u);
  EXPECT_EQ(t.refLanguage.at(1).LANG10, "j\r");
  EXPECT_EQ(t.refLanguage.at(2).LANG10, "t");
  ASSERT_EQ(t.refCharacter.size(), 2u);
  EXPECT_EQ(t.refCharacter.at(1).ETC, "etc\r");
  EXPECT_EQ(t.refCharacter.at(1).SP_VALUE, 6);
  EXPECT_TRUE(w.errors().empty());
}

}  // namespace
}  // namespace flick::testing
