// The font files the web build ships (cut by scripts/make-web-fonts.py into FLICK_WEB_FONTS_DIR), read
// through the web build's own lookup: each text the game ships must be drawn by the face the game picks
// for it, or by the face the text renderer falls back on, never as boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>

#include "backends/bundled_fonts/bundled_font_lookup.h"
#include "localisation/localisation_world.h"
#include "platform/core/text_utf.h"

namespace flick::testing {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string hex(char32_t c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
  return buffer;
}

void each_object(const json& j, const std::function<void(const json&)>& visit) {
  if (j.is_object()) {
    visit(j);
    for (const auto& [key, value] : j.items()) each_object(value, visit);
  } else if (j.is_array()) {
    for (const json& value : j) each_object(value, visit);
  }
}

std::vector<fs::path> scene_files() {
  std::vector<fs::path> out;
  for (const char* folder : {"scenes", "templates"})
    for (const auto& entry : fs::directory_iterator(fs::path(FLICK_ASSETS_DIR) / folder)) out.push_back(entry.path());
  std::sort(out.begin(), out.end());
  return out;
}

json read_json(const fs::path& file) {
  std::ifstream in(file);
  return json::parse(in);
}

class WebFonts : public ::testing::Test {
 protected:
  // The face the web build draws the font asset in.
  FontFace face(const std::string& name) {
    FontAsset asset;
    std::string error;
    if (!load_font_asset(assets, name, asset, &error)) throw std::runtime_error(error);
    auto found = lookup.find(asset);
    if (!found) throw std::runtime_error("font " + name + " is not among the web build's font files");
    return *found;
  }
  // A face asked for by family alone, as the text renderer asks for its default and fallback faces.
  FontFace family(const char* name, const char* lang = "") {
    FontAsset asset;
    asset.family = name;
    asset.lang = lang;
    auto found = lookup.find(asset);
    if (!found)
      throw std::runtime_error(std::string("no face of the family ") + name + " among the web build's font files");
    return *found;
  }
  FontFace default_face() { return family("Noto Sans"); }
  FontFace fallback_face() { return family("Noto Sans CJK KR", "ko"); }

  // The characters of `text` neither `primary` nor the fallback face draws, each named with `where`.
  std::string missing(const FontFace& primary, const std::string& text, const std::string& where,
                      bool with_fallback = true) {
    std::string out;
    const FontFace fallback = fallback_face();
    for (char32_t c : utf8_to_code_points(text)) {
      if (c < 0x20 || lookup.covers(primary, c) || (with_fallback && lookup.covers(fallback, c))) continue;
      out += where + " " + hex(c) + "; ";
    }
    return out;
  }

  AssetLibrary assets{FLICK_ASSETS_DIR};
  BundledFontLookup lookup{{FLICK_WEB_FONTS_DIR}};
};

TEST_F(WebFonts, EveryFontTheGameNamesIsAmongTheCutFiles) {
  for (const auto& entry : fs::directory_iterator(fs::path(FLICK_ASSETS_DIR) / "fonts")) {
    const std::string name = entry.path().stem().string();
    EXPECT_NO_THROW(face(name)) << name;
  }
  EXPECT_EQ(face("UI_KO").index, 1) << "the Korean face keeps its index in the cut collection";
  EXPECT_EQ(face("UI_ZH_HANT").index, 3);
  EXPECT_EQ(fs::path(default_face().file).filename(), "NotoSans-Regular.ttf");
  const FontFace fallback = fallback_face();
  EXPECT_EQ(fs::path(fallback.file).filename(), "NotoSansCJK-Regular.ttc");
  EXPECT_EQ(fallback.index, 1);
}

TEST_F(WebFonts, EachLanguageIsDrawnByTheFontsTheGamePicksForIt) {
  LocalisationWorld w;
  w.run_scene(R"({"name": "Tables", "components": [{"type": "DataTableManager",
      "csv_Language": "tables/language.csv", "csv_Character": "tables/character.csv"}]})",
              0);
  const RefLanguageTable& table = w.tables().refLanguage;
  ASSERT_FALSE(table.empty());
  auto column = [&](int language) {
    std::string text;
    for (const auto& [key, row] : table) text += row.column(language);
    return text;
  };
  int managers = 0;
  for (const fs::path& file : scene_files()) {
    each_object(read_json(file), [&](const json& o) {
      if (o.value("type", "") != "FontManager") return;
      ++managers;
      const std::vector<std::string> fonts = o.at("Font_UI").get<std::vector<std::string>>();
      ASSERT_EQ(fonts.size(), 10u) << file;
      const std::string where = file.filename().string();
      // The row bindings draw language k in entry k, in that face alone.
      for (int k = 0; k < 10; ++k)
        EXPECT_EQ(missing(face(fonts[k]), column(k), where + " language " + std::to_string(k), false), "");
      // Language_Set draws Japanese and Chinese (simplified) in entry 1, French to Russian in entry 4.
      for (int k : {2, 3})
        EXPECT_EQ(missing(face(fonts[1]), column(k), where + " Language_Set " + std::to_string(k), false), "");
      for (int k = 5; k < 10; ++k)
        EXPECT_EQ(missing(face(fonts[4]), column(k), where + " Language_Set " + std::to_string(k), false), "");
    });
  }
  EXPECT_GE(managers, 6) << "every scene with localised labels has a FontManager";
}

TEST_F(WebFonts, EveryTextOfTheScenesAndTheShippedPromotionIsDrawn) {
  int labels = 0;
  for (const fs::path& file : scene_files()) {
    each_object(read_json(file), [&](const json& o) {
      if (!o.contains("text") || !o["text"].is_string()) return;
      ++labels;
      const std::string font = o.value("font", "");
      const FontFace primary = font.empty() ? default_face() : face(font);
      EXPECT_EQ(missing(primary, o["text"].get<std::string>(), file.filename().string() + " " + font), "");
    });
  }
  EXPECT_GT(labels, 50);
  // The sample sheet and the feeds: a publisher's text is drawn in the default font.
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(FLICK_ASSETS_DIR) / "promotion")) {
    const std::string ext = entry.path().extension().string();
    if (ext != ".tsv" && ext != ".json") continue;
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(missing(default_face(), text, entry.path().filename().string()), "");
  }
}

TEST_F(WebFonts, TextFromOutsideFallsBackOnWideFacesAndTheRestIsCutAway) {
  // Names in any European script, in the default face.
  EXPECT_EQ(missing(default_face(), "Ærøskøbing Łódź Şişli Nguyễn Ωμέγα Жанна Їжак €£¥ “quoted” …", "outside", false),
            "");
  // Korean names (the 2,350 syllables of KS X 1001, first and last) and kana, in the fallback face.
  const FontFace fallback = fallback_face();
  for (char32_t c : {U'가', U'김', U'박', U'힝', U'ㄱ', U'あ', U'ン', U'ー', U'、', U'！'})
    EXPECT_TRUE(lookup.covers(fallback, c)) << hex(c);
  // What no text needs is gone: Han outside the game's texts, Hangul outside KS X 1001 ('똠'), and
  // Cyrillic from the title font that draws Latin only.
  for (char32_t c : {U'龍', U'똠'}) EXPECT_FALSE(lookup.covers(fallback, c)) << hex(c);
  EXPECT_FALSE(lookup.covers(face("UI_TITLE"), U'Ж'));
  EXPECT_TRUE(lookup.covers(face("UI_TITLE"), U'7'));
}

}  // namespace
}  // namespace flick::testing
