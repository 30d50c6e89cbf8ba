// Without multisampling the renderer smooths edges by a post pass (on by default, --fxaa off
// turns it off): a white card turned on a black background shows grey steps along its edges
// with the pass, none without it, and the flat areas stay exactly as they were. Drawn at half
// the size (--render-scale), the 3D picture is stretched over the whole target.
#include <gtest/gtest.h>

#include <fstream>

#include "support/screenshot.h"

namespace flick {
namespace {

using namespace flick::testing;

bool grey(const std::uint8_t* p) { return p[0] > 0 && p[0] < 255; }

// A white card turned on black, seen by an unlit camera.
std::string card_assets(TempDir& dir) {
  std::string assets = dir.file("assets");
  std::filesystem::copy(FLICK_TEST_DATA_DIR "/window_assets", assets, std::filesystem::copy_options::recursive);
  std::ofstream(assets + "/materials/white.material") << R"({"color": [1, 1, 1, 1], "unlit": true})";
  std::ofstream(assets + "/scenes/Card.scene") << R"({"objects": [
    {"name": "Camera", "position": [0, 0, -5],
     "components": [{"type": "Camera", "sky": false, "clear_color": [0, 0, 0, 1]}]},
    {"name": "Card", "euler": [0, 0, 17], "scale": [2.5, 2.5, 1],
     "components": [{"type": "MeshRenderer", "shape": "Quad", "material": "white", "cast_shadows": false}]}]})";
  return assets;
}

// The card's second frame, not multisampled, with FLAGS.
::testing::AssertionResult shoot_card(TempDir& dir, const std::string& assets, const std::string& name,
                                      const std::string& flags, Picture& picture) {
  std::string png = artefact_path(name + ".png");
  ProcessResult r = run_process(windowed_env(dir.path()) + FLICKGAME_BINARY " --assets " + assets +
                                " --scene Card --prefs :memory: --frames 2 --msaa 0" + flags + " --screenshot " + png);
  if (r.exit_code != 0) return ::testing::AssertionFailure() << r.output;
  if (!read_picture(png, picture)) return ::testing::AssertionFailure() << "cannot read " << png;
  return ::testing::AssertionSuccess();
}

TEST(SmoothEdges, ThePostPassBlendsEdgesOnlyWhereTheyAre) {
  TempDir dir;
  std::string assets = card_assets(dir);
  Picture off, on;
  ASSERT_TRUE(shoot_card(dir, assets, "smooth_edges_off", " --fxaa off", off));
  ASSERT_TRUE(shoot_card(dir, assets, "smooth_edges_on", "", on));
  const int w = off.image.width, h = off.image.height;
  ASSERT_EQ(on.image.width, w);
  ASSERT_EQ(on.image.height, h);
  int white = off.count(0, 0, w, h, [](const std::uint8_t* p) { return p[0] == 255; });
  ASSERT_GT(white, w * h / 20);  // the card is there
  EXPECT_EQ(off.count(0, 0, w, h, grey), 0);
  // With the pass: grey along the card's four edges (each several hundred pixels long), and every
  // pixel it changed is next to one that differs from it in the unsmoothed picture.
  int greys = on.count(0, 0, w, h, grey);
  EXPECT_GT(greys, 400);
  int away_from_edges = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (on.at(x, y)[0] == off.at(x, y)[0]) continue;
      bool edge = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
          int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
          if (off.at(nx, ny)[0] != off.at(x, y)[0]) edge = true;
        }
      if (!edge) ++away_from_edges;
    }
  EXPECT_EQ(away_from_edges, 0);
  // The picture is not moved or flipped: the card's middle and the corners are as they were.
  EXPECT_EQ(on.at(w / 2, h / 2)[0], 255);
  EXPECT_EQ(on.at(2, 2)[0], 0);
  EXPECT_EQ(on.at(w - 3, h - 3)[0], 0);
}

TEST(SmoothEdges, APictureDrawnSmallerIsStretchedOverTheWholeTarget) {
  TempDir dir;
  std::string assets = card_assets(dir);
  Picture full, half;
  ASSERT_TRUE(shoot_card(dir, assets, "render_scale_full", " --fxaa off", full));
  ASSERT_TRUE(shoot_card(dir, assets, "render_scale_half", " --fxaa off --render-scale 0.5", half));
  const int w = full.image.width, h = full.image.height;
  ASSERT_EQ(half.image.width, w);
  ASSERT_EQ(half.image.height, h);
  // The card covers the same place: its bright pixels agree with the full-size picture's except
  // along its edges, and the corners stay black (a picture left unstretched would fill a corner).
  auto bright = [](const std::uint8_t* p) { return p[0] > 127; };
  int card = full.count(0, 0, w, h, bright);
  ASSERT_GT(card, w * h / 20);
  int disagree = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (bright(full.at(x, y)) != bright(half.at(x, y))) ++disagree;
  EXPECT_LT(disagree, card / 20);
  EXPECT_EQ(half.at(2, 2)[0], 0);
  EXPECT_EQ(half.at(w - 3, h - 3)[0], 0);
  // Stretched with filtering: the edges are soft.
  EXPECT_GT(half.count(0, 0, w, h, grey), 400);
}

}  // namespace
}  // namespace flick
