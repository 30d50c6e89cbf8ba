/*
 * Checks where widgets are laid out and what their fields hold after loading and after runtime
 * changes. The layout test compares computed rectangles with ones worked out from anchors, size,
 * pivot and offset, then changes the screen size and compares again. The other test follows a
 * label, a sprite and a texture from the scene text through their setters to the snapshot and to
 * their visibility.
 */
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>

#include "platform/ui/ui_label.h"
#include "platform/ui/ui_sprite.h"
#include "platform/ui/ui_texture.h"
#include "support/test_world.h"

namespace flick::testing {
namespace {

// Asking for the base type also finds sprites and labels. The path must name an object that has a
// widget, since the lookups are not checked.
UIRect rect_of(Engine& e, const char* path) { return e.find(path)->get_component<UIWidget>()->rect(); }

TEST(UIWidgetLayout, AnchorsSizePivotAndOffsetAgainstTheScreenAndParents) {
  TestWorld w;
  w.add_scene("S", R"({"objects": [
    {"name": "Centre", "components": [{"type": "UISprite", "size": [200, 100]}]},
    {"name": "Corner", "components": [{"type": "UIWidget", "anchor_min": [1, 1], "anchor_max": [1, 1],
                                       "pivot": [1, 1], "size": [50, 40], "offset": [-10, -20]}]},
    {"name": "Bar", "components": [{"type": "UIWidget", "anchor_min": [0, 0], "anchor_max": [1, 0],
                                    "pivot": [0.5, 0], "size": [-20, 120]}],
     "children": [
       {"name": "Plain", "children": [
         {"name": "Left", "components": [{"type": "UILabel", "anchor_min": [0, 0.5], "anchor_max": [0, 0.5],
                                          "pivot": [0, 0.5], "size": [100, 30], "offset": [5, 0]}]}]}]}
  ]})");
  w.load("S");
  Engine& e = w.engine();
  // The default anchor and pivot are the centre: 360 - 100 = 260 and 640 - 50 = 590.
  EXPECT_EQ(rect_of(e, "Centre"), (UIRect{260, 590, 200, 100}));
  // The anchor is the corner at 720, 1280. The offset moves it to 710, 1260, and a pivot of 1, 1
  // takes off the whole size of 50 by 40.
  EXPECT_EQ(rect_of(e, "Corner"), (UIRect{660, 1220, 50, 40}));
  // Where the anchors differ, size is added to the span between them: 720 - 20 = 700 wide, centred
  // on 360, so x is 10. Vertically the anchors meet, so 120 is the height itself.
  EXPECT_EQ(rect_of(e, "Bar"), (UIRect{10, 0, 700, 120}));
  // Laid out against the nearest ancestor widget, through an object without one.
  EXPECT_EQ(rect_of(e, "Bar/Plain/Left"), (UIRect{15, 45, 100, 30}));
  // The reference resolution is the logical screen.
  e.set_screen_size({1080, 1920});
  // Widgets are laid out again, not scaled: Bar keeps its 20 units of margin in total, while
  // Centre keeps its size and moves.
  EXPECT_EQ(rect_of(e, "Bar"), (UIRect{10, 0, 1060, 120}));
  EXPECT_EQ(rect_of(e, "Centre"), (UIRect{440, 910, 200, 100}));
}

TEST(UIWidgets, AuthoredFieldsAndRuntimeSettersShowWithTheirObject) {
  TestWorld w;
  w.add_scene("S", R"({"objects": [
    {"name": "Panel", "children": [
      {"name": "Title", "components": [{"type": "UILabel", "text": "Best [6699FF]12[-", "color": "#FF000080",
                                        "font_size": 40, "alignment": "Left"}]},
      {"name": "Fade", "components": [{"type": "UISprite", "color": [0, 0, 0, 0.25], "image": "white"}]},
      {"name": "Picture", "components": [{"type": "UITexture"}]}]}
  ]})");
  w.load("S");
  Engine& e = w.engine();
  auto* label = e.find("Panel/Title")->get_component<UILabel>();
  EXPECT_EQ(label->text(), "Best [6699FF]12[-") << "kept as written, malformed mark-up included";
  EXPECT_EQ(label->alignment(), UITextAlignment::kLeft);
  EXPECT_EQ(label->font_size(), 40);
  // The last two hex digits are alpha, and 80 in hex is 128.
  EXPECT_FLOAT_EQ(label->color().a, 128 / 255.f);
  label->set_text("[FF0000]x");
  label->set_font(FontRef{"NotoSansCJK"});
  EXPECT_EQ(label->font().name, "NotoSansCJK");

  auto* sprite = e.find("Panel/Fade")->get_component<UISprite>();
  EXPECT_EQ(sprite->image(), "white");
  EXPECT_FLOAT_EQ(sprite->alpha(), 0.25f);
  sprite->set_alpha(1.5f);
  EXPECT_FLOAT_EQ(sprite->alpha(), 1.f);
  EXPECT_FLOAT_EQ(sprite->color().r, 0.f) << "alpha alone changes";

  auto* texture = e.find("Panel/Picture")->get_component<UITexture>();
  EXPECT_EQ(texture->image(), nullptr);
  auto image = std::make_shared<Image>();
  image->width = 2;
  image->height = 3;
  image->rgba.assign(2 * 3 * 4, 255);
  texture->set_image(image);
  EXPECT_EQ(texture->image()->height, 3);

  // The snapshot shows the label's text and the picture's size.
  auto snap = nlohmann::json::parse(w.snapshot());
  std::map<std::string, nlohmann::json> fields;
  // Keyed by path alone, so an object with several components would keep only the last one's
  // fields. The objects read below have one each.
  for (auto& o : snap["objects"])
    for (auto& c : o["components"]) fields[o["path"].get<std::string>()] = c["fields"];
  EXPECT_EQ(fields["Panel/Title"]["text"], "[FF0000]x");
  EXPECT_EQ(fields["Panel/Picture"]["image_size"], nlohmann::json::parse("[2, 3]"));

  EXPECT_TRUE(label->visible());
  e.find("Panel")->set_active(false);
  EXPECT_FALSE(label->visible());
  EXPECT_FALSE(sprite->visible());
}

}  // namespace
}  // namespace flick::testing
