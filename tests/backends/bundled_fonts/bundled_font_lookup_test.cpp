#include "backends/bundled_fonts/bundled_font_lookup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "backends/fontconfig/fontconfig_font_lookup.h"
#include "localisation/localisation_world.h"

namespace flick::testing {
namespace {

// The WebAssembly build's lookup on the font files of the Debian packages the desktop uses: it
// must find each shipped font asset in the face fontconfig finds, and say the same of every glyph.
class BundledFonts : public ::testing::Test {
 protected:
  FontAsset asset(const char* name) {
    FontAsset a;
    std::string error;
    if (!load_font_asset(assets, name, a, &error)) throw std::runtime_error(error);
    return a;
  }
  AssetLibrary assets{FLICK_ASSETS_DIR};
  BundledFontLookup bundled{{"/nonexistent", "/usr/share/fonts/truetype/noto", "/usr/share/fonts/opentype/noto"}};
  FontconfigFontLookup system;
};

TEST_F(BundledFonts, FindsTheFaceTheDesktopFindsForEveryShippedFont) {
  for (const char* name : kShippedFonts) {
    const FontAsset a = asset(name);
    auto ours = bundled.find(a);
    auto desktop = system.find(a);
    ASSERT_TRUE(ours) << name;
    ASSERT_TRUE(desktop) << name;
    EXPECT_EQ(std::filesystem::path(ours->file).filename(), std::filesystem::path(desktop->file).filename()) << name;
    EXPECT_EQ(ours->index, desktop->index) << name;
    EXPECT_EQ(ours->family, a.family) << name;
    for (char32_t c : {U'A', U'é', U'Ж', U'한', U'あ', U'汉', U'€', U'\U0001F600'})
      EXPECT_EQ(bundled.covers(*ours, c), system.covers(*desktop, c)) << name << " U+" << std::hex << +c;
  }
}

TEST_F(BundledFonts, AnotherFamilyInTheFileOrAMissingFileIsNotFound) {
  FontAsset a = asset("UI_KO");
  a.family = "Noto Sans CJK JP";  // the collection's face 1 is the Korean one
  EXPECT_FALSE(bundled.find(a));
  a = asset("UI_EN");
  a.file_hint = "NoSuchFont.ttf";
  EXPECT_FALSE(bundled.find(a));
  a.file_hint = "../noto/NotoSans-Regular.ttf";  // a hint names a file, never a path
  EXPECT_FALSE(bundled.find(a));
}

// The text renderer asks for its default and fallback faces by family alone: the first face of
// that family and style in the folders, by file name.
TEST_F(BundledFonts, AFamilyWithNoFileIsFoundAmongTheFolders) {
  FontAsset a;
  a.family = "noto sans";
  auto regular = bundled.find(a);
  ASSERT_TRUE(regular);
  EXPECT_EQ(std::filesystem::path(regular->file).filename(), "NotoSans-Regular.ttf");
  a.style = "Bold";
  auto bold = bundled.find(a);
  ASSERT_TRUE(bold);
  EXPECT_EQ(std::filesystem::path(bold->file).filename(), "NotoSans-Bold.ttf");
  a = FontAsset{};
  a.family = "Noto Sans CJK KR";
  auto korean = bundled.find(a);
  ASSERT_TRUE(korean);
  EXPECT_EQ(std::filesystem::path(korean->file).filename(), "NotoSansCJK-Regular.ttc");
  EXPECT_EQ(korean->index, 1) << "the face of the collection that is that family";
  EXPECT_TRUE(bundled.covers(*korean, U'한'));
  a.family = "No Such Family Sans";
  EXPECT_FALSE(bundled.find(a));
}

}  // namespace
}  // namespace flick::testing
