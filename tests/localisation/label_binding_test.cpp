/*
 * Checks which text and font a label ends up with when a localising component is started under a
 * given language index. Most tests build a small scene from JSON pieces, run it through
 * LocalisationWorld with that index, then compare the label and the logged errors. Language_Set
 * carries its texts in its own fields, while the row bindings fetch theirs by key from
 * DataTableManager; both kinds need the scene's FontManager. A label starts with the text
 * "authored" in UI_EN, so finding these again shows that a binding left it alone. The last two
 * tests cover when fonts are looked up and how font assets are read.
 */
#include <gtest/gtest.h>

#include "localisation/Language_Set.h"
#include "localisation/Language_Set_Csv_mix.h"
#include "localisation/localisation_world.h"
#include "platform/media/fonts.h"

namespace flick::testing {
namespace {

using Texts = std::vector<std::string>;
using LW = LocalisationWorld;

// A fragment without braces, to be pasted into a component's object after its type. The keys stand
// in the order of the language indices, from ENG at 0 to RUA at 9.
const std::string kLanguageSetTexts =
    R"("ENG": "Hello", "KOR": "안녕하세요", "JAP": "こんにちは", "CHA": "你好", "CHA2": "您好", "FRANCE": "Bonjour",
       "SPAIN": "Hola", "GER": "Hallo", "POR": "Olá", "RUA": "Привет")";

// Joined without a trailing comma; callers add ", " before the next object of the list.
std::string managers() { return LW::tables_object() + ", " + LW::fonts_object(); }

// Language_Set picks fonts by two different tables, depending on JUSTFONT. Language 5 shows
// "Bonjour" in UI_ZH_HANT when the text is set, but a font-only label gets UI_EN; language 2 gets
// UI_KO and UI_JA.
TEST(Language_Set, TextAndFontFollowTheirOwnColumns) {
  const Texts texts = {"Hello",   "안녕하세요", "こんにちは", "你好", "您好",
                       "Bonjour", "Hola",       "Hallo",      "Olá",  "Привет"};
  const Texts with_text = {"UI_EN",      "UI_KO",      "UI_KO",      "UI_KO",      "UI_ZH_HANT",
                           "UI_ZH_HANT", "UI_ZH_HANT", "UI_ZH_HANT", "UI_ZH_HANT", "UI_ZH_HANT"};
  const Texts just_font = {"UI_EN", "UI_KO", "UI_JA", "UI_ZH_HANS", "UI_ZH_HANT",
                           "UI_EN", "UI_EN", "UI_EN", "UI_EN",      "UI_EN"};
  for (int k = 0; k <= 9; ++k) {
    SCOPED_TRACE("language " + std::to_string(k));
    // A new world per language, since the managers are class-wide and the bindings do their work
    // at start-up.
    LW w;
    w.run_scene(
        LW::fonts_object() + ", " + LW::label_object("Text", R"({"type": "Language_Set", )" + kLanguageSetTexts + "}") +
            ", " +
            LW::label_object("FontOnly", R"({"type": "Language_Set", "JUSTFONT": true, )" + kLanguageSetTexts + "}"),
        k);
    EXPECT_EQ(w.label("Text").text(), texts[k]);
    EXPECT_EQ(w.label("Text").font().name, with_text[k]);
    // The component holds the same ten texts as the other one, so the unchanged label shows that
    // JUSTFONT ignores them.
    EXPECT_EQ(w.label("FontOnly").text(), "authored");
    EXPECT_EQ(w.label("FontOnly").font().name, just_font[k]);
    EXPECT_TRUE(w.errors().empty());
  }
}

// Only the text falls back: language 1 has no KOR text and shows "Hello", yet the font is still
// the Korean one.
TEST(Language_Set, EmptyTextsTakeTheEnglishText) {
  LW w;
  w.run_scene(
      LW::fonts_object() + ", " + LW::label_object("L", R"({"type": "Language_Set", "ENG": "Hello", "GER": "Hallo"})"),
      1);
  EXPECT_EQ(w.label("L").text(), "Hello");
  EXPECT_EQ(w.label("L").font().name, "UI_KO");
  auto* set = w.engine().find("L")->get_component<Language_Set>();
  EXPECT_EQ(set->KOR, "Hello") << "the component's own fields are filled";
  EXPECT_EQ(set->GER, "Hallo");
}

// The indices -1 and 10 lie just outside the range 0 to 9. Language_Set skips them without an
// error line, in both of its modes.
TEST(Language_Set, IndexOutsideTheLanguagesLeavesTheLabelAsAuthored) {
  for (int k : {-1, 10, 12}) {
    LW w;
    w.run_scene(LW::fonts_object() + ", " +
                    LW::label_object("A", R"({"type": "Language_Set", )" + kLanguageSetTexts + "}") + ", " +
                    LW::label_object("B", R"({"type": "Language_Set", "JUSTFONT": true})"),
                k);
    for (const char* name : {"A", "B"}) {
      EXPECT_EQ(w.label(name).text(), "authored") << k;
      EXPECT_EQ(w.label(name).font().name, "UI_EN") << k;
    }
    EXPECT_TRUE(w.errors().empty());
  }
}

// Row 1 is "Play" and row 2 "Best". In language 0 the mixed label reads "FPlayM", a line break,
// then "BestB", because Bool_2_Enter breaks after M_STRING.
TEST(RowBindings, EachKindShowsItsRowsInTheLanguageFont) {
  const Texts play = {"Play", "시작", "プレイ", "开始", "開始", "Jouer", "Jugar", "Spielen", "Jogar", "Играть"};
  const Texts best = {"Best", "최고", "ベスト", "最高", "最高", "Record", "Récord", "Bestwert", "Recorde", "Рекорд"};
  for (int k = 0; k <= 9; ++k) {
    SCOPED_TRACE("language " + std::to_string(k));
    LW w;
    w.run_scene(
        managers() + ", " + LW::label_object("Csv", R"({"type": "Language_Set_Csv", "CSVNUM": 1})") + ", " +
            LW::label_object("Added", R"({"type": "Csv_Added", "F_STRING": "[", "CSVNUM": 2, "B_STRING": "]"})") +
            ", " + LW::label_object("Mix", R"({"type": "Language_Set_Csv_mix", "F_STRING": "F", "F_CSV": 1,
                      "M_STRING": "M", "B_CSV": 2, "B_STRING": "B", "Bool_2_Enter": true})"),
        k);
    EXPECT_EQ(w.label("Csv").text(), play[k]);
    EXPECT_EQ(w.label("Added").text(), "[" + best[k] + "]");
    EXPECT_EQ(w.label("Mix").text(), "F" + play[k] + "M\n" + best[k] + "B");
    // Here the language index picks the font entry directly, so language 3 gets UI_ZH_HANS, where
    // a Language_Set showing its text gets UI_KO.
    for (const char* name : {"Csv", "Added", "Mix"}) EXPECT_EQ(w.label(name).font().name, kShippedFonts[k]) << name;
    EXPECT_TRUE(w.errors().empty());
  }
}

// Index 1 is the control case: with the same flag set, another language still shows its row. The
// font is set even when the text is hidden.
TEST(Language_Set_Csv, HideEnShowsNothingInEnglishOnly) {
  for (int k : {0, 1}) {
    LW w;
    w.run_scene(
        managers() + ", " + LW::label_object("L", R"({"type": "Language_Set_Csv", "CSVNUM": 1, "HIDE_EN": true})"), k);
    EXPECT_EQ(w.label("L").text(), k == 0 ? "" : "시작");
    EXPECT_EQ(w.label("L").font().name, kShippedFonts[k]);
  }
}

TEST(Csv_Added, EmptyFixedTextsShowExactlyTheRow) {
  LW w;
  w.run_scene(managers() + ", " + LW::label_object("L", R"({"type": "Csv_Added", "CSVNUM": 43})"), 2);
  EXPECT_EQ(w.label("L").text(), "位");
}

// The pieces are F_STRING, row F_CSV, M_STRING, row B_CSV and B_STRING, in that order.
// Bool_0_Enter to Bool_3_Enter each put a line break after the piece of that position, so
// Bool_0_Enter turns "aPlaybBestc" into "a", a break and "PlaybBestc".
TEST(Language_Set_Csv_mix, SeparatorsBreakTheLineAfterTheirPiece) {
  struct Case {
    std::string flags, text;
  };
  const std::string all = R"("F_STRING": "a", "F_CSV": 1, "M_STRING": "b", "B_CSV": 2, "B_STRING": "c")";
  for (const Case& c : {Case{R"("F_CSV": 1, "B_CSV": 2)", "PlayBest"},
                        Case{R"("F_CSV": 1, "B_CSV": 2, "Bool_1_Enter": true)", "Play\nBest"},
                        Case{all + R"(, "Bool_0_Enter": true)", "a\nPlaybBestc"},
                        Case{all + R"(, "Bool_3_Enter": true)", "aPlaybBest\nc"},
                        Case{all + R"(, "Bool_0_Enter": true, "Bool_1_Enter": true, "Bool_2_Enter": true,
                                       "Bool_3_Enter": true)",
                             "a\nPlay\nb\nBest\nc"}}) {
    LW w;
    w.run_scene(managers() + ", " + LW::label_object("L", R"({"type": "Language_Set_Csv_mix", )" + c.flags + "}"), 0);
    EXPECT_EQ(w.label("L").text(), c.text) << c.flags;
    auto* mix = w.engine().find("L")->get_component<Language_Set_Csv_mix>();
    // The separator is stored in the component as a line break or an empty text. Searching for the
    // flag's name is enough because no case sets it to false.
    EXPECT_EQ(mix->string_1, c.flags.find("Bool_1_Enter") != std::string::npos ? "\n" : "");
  }
}

// Three fonts cover the languages 0 to 2, so 5 has no entry. The font is checked before the text
// is written; otherwise the label would show "x" and a row.
TEST(RowBindings, LanguageWithoutAFontEntryLeavesTheLabelUntouched) {
  LW w;
  w.run_scene(LW::tables_object() + ", " + LW::fonts_object(R"(["UI_EN", "UI_KO", "UI_JA"])") + ", " +
                  LW::label_object("L", R"({"type": "Csv_Added", "F_STRING": "x", "CSVNUM": 1})"),
              5);
  EXPECT_EQ(w.label("L").text(), "authored");
  EXPECT_EQ(w.label("L").font().name, "UI_EN");
  EXPECT_EQ(w.errors(), (Texts{"error: \"L\" (Csv_Added): FontManager.Font_UI has no entry 5 for language index 5 (it "
                               "holds 3); the label is left as it is"}));
}

TEST(RowBindings, IndexTwelveFindsNoFontEntry) {
  // Language_Set_Csv has no range test of its own.
  LW w12;
  // Unlike Language_Set, which passes over 12 silently, this binding goes on to the font list and
  // gives one error line there.
  w12.run_scene(managers() + ", " + LW::label_object("L", R"({"type": "Language_Set_Csv", "CSVNUM": 1})"), 12);
  EXPECT_EQ(w12.label("L").text(), "authored");
  EXPECT_EQ(w12.errors().size(), 1u);
}

// The opposite order to a missing font: the font is already changed when the row turns out to be
// missing. Row 1 of the mixed label exists, but the missing row 98 still keeps the whole text
// back, so no half-built text appears.
TEST(RowBindings, MissingRowKeepsTheTextAfterTheFontIsSet) {
  LW w;
  w.run_scene(managers() + ", " + LW::label_object("Csv", R"({"type": "Language_Set_Csv", "CSVNUM": 99})") + ", " +
                  LW::label_object("Mix", R"({"type": "Language_Set_Csv_mix", "F_CSV": 1, "B_CSV": 98})"),
              1);
  for (const char* name : {"Csv", "Mix"}) {
    EXPECT_EQ(w.label(name).text(), "authored") << name;
    EXPECT_EQ(w.label(name).font().name, "UI_KO") << name;
  }
  // The list is compared in order, so the Csv label must report its key before the Mix label, as
  // they stand in the scene.
  EXPECT_EQ(w.errors(), (Texts{"error: \"Tables\" (DataTableManager): GetLanguageData(99): the key 99 is not in the "
                               "language table",
                               "error: \"Tables\" (DataTableManager): GetLanguageData(98): the key 98 is not in the "
                               "language table"}));
}

TEST(RowBindings, MissingManagersOrLabelAreErrorLines) {
  // The managers are class-wide, so each world lives in its own block.
  {
    LW w;
    w.run_scene(LW::tables_object() + ", " + LW::label_object("L", R"({"type": "Language_Set_Csv", "CSVNUM": 1})"), 1);
    EXPECT_EQ(w.label("L").text(), "authored");
    EXPECT_EQ(
        w.errors(),
        (Texts{"error: \"L\" (Language_Set_Csv): there is no FontManager in the scene; the label is left as it is"}));
  }
  {
    LW w;
    w.run_scene(LW::fonts_object() + ", " + LW::label_object("L", R"({"type": "Csv_Added", "CSVNUM": 1})"), 1);
    EXPECT_EQ(w.label("L").text(), "authored");
    // A missing table manager is noticed before the font is set, so the label keeps both text and
    // font. A missing row, by contrast, still changes the font.
    EXPECT_EQ(w.label("L").font().name, "UI_EN");
    EXPECT_EQ(
        w.errors(),
        (Texts{"error: \"L\" (Csv_Added): there is no DataTableManager in the scene; the label is left as it is"}));
  }
  {
    LW w;
    w.run_scene(managers() + R"(, {"name": "Bare", "components": [{"type": "Language_Set", "ENG": "x"}]})", 0);
    EXPECT_EQ(w.errors(), (Texts{"error: \"Bare\" (Language_Set): there is no UILabel on this object to localise"}));
  }
}

// Guards the start-up order: managers must be ready before any binding runs, even one that comes
// earlier in the file. In language 3 the deep label joins rows 1 and 2 into one text.
TEST(RowBindings, TablesLoadBeforeBindingsWhateverTheFileOrder) {
  LW w;
  // The bindings come first in the file, one of them deep in a panel; the managers last.
  w.run_scene(LW::label_object("Early", R"({"type": "Language_Set_Csv", "CSVNUM": 2})") +
                  R"(, {"name": "Panel", "children": [)" +
                  LW::label_object("Deep", R"({"type": "Language_Set_Csv_mix", "F_CSV": 1, "B_CSV": 2})") + "]}, " +
                  LW::fonts_object() + ", " + LW::tables_object(),
              3);
  EXPECT_EQ(w.label("Early").text(), "最高");
  EXPECT_EQ(w.label("Panel/Deep").text(), "开始最高");
  EXPECT_EQ(w.label("Early").font().name, "UI_ZH_HANS");
  EXPECT_TRUE(w.errors().empty());
}

// Counts what it is asked.
class CountingFontLookup : public FontLookup {
 public:
  int finds = 0;
  // Answers every request with a made-up face, so a lookup would succeed without a trace in the
  // error log; the counter is what reveals it.
  std::optional<FontFace> find(const FontAsset& font) override {
    ++finds;
    return FontFace{"/fonts/" + font.family + ".ttf", font.index, font.family};
  }
  bool covers(const FontFace&, char32_t) override { return true; }
};

TEST(FontManager, GivesLabelsTheirFontsWithoutLookingAnyUp) {
  // Fonts are looked up when a text is first drawn, by the text renderer: making a scene, even on
  // a platform that can look fonts up, asks nothing.
  CountingFontLookup lookup;
  // Declared after the lookup and so destroyed before it, which keeps the pointer given to the
  // engine valid for the world's whole life.
  LW w;
  // Provided before the scene runs, so that a lookup made during start-up would be counted too.
  w.engine().provide<FontLookup>(&lookup);
  w.prefs().set_int("Language", 1);
  w.run_scene(LW::tables_object() + ", " + LW::fonts_object() + ", " +
                  LW::label_object("Csv", R"({"type": "Language_Set_Csv", "CSVNUM": 1})") + ", " +
                  LW::label_object("Set", R"({"type": "Language_Set", "ENG": "Hi", "KOR": "안녕"})"),
              1);
  EXPECT_TRUE(w.errors().empty());
  EXPECT_EQ(w.label("Csv").text(), "시작");
  EXPECT_EQ(w.label("Csv").font().name, "UI_KO");
  EXPECT_EQ(w.label("Set").font().name, "UI_KO");
  EXPECT_EQ(lookup.finds, 0);
}

TEST(FontAssets, ReadsTheShippedFormatAndReportsFaults) {
  AssetLibrary assets(FLICK_ASSETS_DIR);
  FontAsset f;
  std::string error;
  ASSERT_TRUE(load_font_asset(assets, "UI_KO", f, &error)) << error;
  EXPECT_EQ(f.family, "Noto Sans CJK KR");
  EXPECT_EQ(f.lang, "ko");
  EXPECT_EQ(f.index, 1);
  struct Case {
    std::string text, error;
  };
  // A message names the file first, then the key at fault if there is one. Unknown keys are
  // refused too, so a misspelt key in a font asset is not silently ignored.
  for (const Case& c :
       {Case{"not json", "fonts/Bad.font: a font asset must be a JSON object"},
        Case{R"({"style": "Bold"})", "fonts/Bad.font: family: every font asset names a family"},
        Case{R"({"family": 3})", "fonts/Bad.font: family: expected a text"},
        Case{R"({"family": "X", "index": -1})", "fonts/Bad.font: index: expected a face index from 0 to 255"},
        Case{R"({"family": "X", "size": 12})", "fonts/Bad.font: size: unknown key of a font asset"}}) {
    // The same path is filled again for each case, so the loader has to read the current text on
    // every call.
    assets.add_text("fonts/Bad.font", c.text);
    EXPECT_FALSE(load_font_asset(assets, "Bad", f, &error));
    EXPECT_EQ(error, c.error);
  }
  EXPECT_FALSE(load_font_asset(assets, "Nowhere", f, &error));
  EXPECT_EQ(error, "no font asset \"Nowhere\" (fonts/Nowhere.font)");
  // A name that leads out of the fonts folder gives no asset either; only the refusal is checked
  // here, not its wording.
  EXPECT_FALSE(load_font_asset(assets, "../settings", f, &error));
}

}  // namespace
}  // namespace flick::testing
