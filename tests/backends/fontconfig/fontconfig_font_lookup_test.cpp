#include "backends/fontconfig/fontconfig_font_lookup.h"

#include <gtest/gtest.h>

#include "localisation/localisation_world.h"
#include "platform/core/text_utf.h"

namespace flick::testing {
namespace {

class ShippedFonts : public ::testing::Test {
 protected:
  FontFace face(const char* name) {
    FontAsset asset;
    std::string error;
    if (!load_font_asset(assets, name, asset, &error)) throw std::runtime_error(error);
    auto found = lookup.find(asset);
    if (!found) throw std::runtime_error(std::string("font ") + name + " (" + asset.family + ") is not installed");
    return *found;
  }
  // The characters of a language column that the face cannot draw.
  std::string missing(const FontFace& f, const RefLanguageTable& table, int language) {
    std::string out;
    for (const auto& [key, row] : table)
      for (char32_t c : utf8_to_code_points(row.column(language)))
        if (!lookup.covers(f, c)) out += "row " + std::to_string(key) + " U+" + std::to_string(c) + "; ";
    return out;
  }
  AssetLibrary assets{FLICK_ASSETS_DIR};
  FontconfigFontLookup lookup;
};

TEST_F(ShippedFonts, EveryLabelFontIsInstalled) {
  for (const char* name : kShippedFonts) EXPECT_NO_THROW(face(name)) << name;
  FontFace kr = face("UI_KO");
  EXPECT_NE(kr.file.find("NotoSansCJK"), std::string::npos) << kr.file;
  EXPECT_EQ(kr.index, 1) << "the Korean face of the collection";
  EXPECT_EQ(face("UI_ZH_HANT").index, 3);
}

TEST_F(ShippedFonts, UnknownFamilyIsNotFoundRatherThanSubstituted) {
  FontAsset asset;
  asset.family = "No Such Family Sans";
  EXPECT_FALSE(lookup.find(asset).has_value());
}

TEST_F(ShippedFonts, EachFontDrawsEveryTextItIsGiven) {
  LocalisationWorld w;
  w.run_scene(R"({"name": "Tables", "components": [{"type": "DataTableManager",
      "csv_Language": "tables/language.csv", "csv_Character": "tables/character.csv"}]})",
              0);
  const RefLanguageTable& table = w.tables().refLanguage;
  ASSERT_FALSE(table.empty());
  // The row bindings draw language k with entry k.
  for (int k = 0; k <= 9; ++k) EXPECT_EQ(missing(face(kShippedFonts[k]), table, k), "") << "language " << k;
  // Language_Set draws Japanese and simplified Chinese with entry 1 and French to Russian with
  // entry 4.
  for (int k : {2, 3}) EXPECT_EQ(missing(face(kShippedFonts[1]), table, k), "") << "language " << k;
  for (int k = 5; k <= 9; ++k) EXPECT_EQ(missing(face(kShippedFonts[4]), table, k), "") << "language " << k;
  // A Latin font does not draw Hangul: the check can fail.
  EXPECT_FALSE(lookup.covers(face("UI_EN"), U'가'));
}

}  // namespace
}  // namespace flick::testing
