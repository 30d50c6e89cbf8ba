/*
 * Checks the geometry between a window and the fixed 720x1280 game screen. fit_letterbox places
 * the screen in a drawable, and its viewport is then passed to window_to_logical, which turns
 * window points into game coordinates. The last test covers choosing a window size for a display.
 */
#include "backends/sdl/letterbox.h"

#include <gtest/gtest.h>

namespace flick {
namespace {

TEST(Letterbox, FitsTheLogicalScreenWithItsAspectKept) {
  struct Case {
    int w, h;
    Viewport expected;
  } cases[] = {
      {720, 1280, {0, 0, 720, 1280}},     // exact
      {360, 640, {0, 0, 360, 640}},       // half size
      {1280, 1280, {280, 0, 720, 1280}},  // too wide: bars left and right
      {720, 2000, {0, 360, 720, 1280}},   // too tall: bars top and bottom
      {1, 1, {0, 0, 1, 1}},               // never empty
  };
  // The smaller of the two scales wins: 1280x1280 allows 1.78 across but 1 down, so the width
  // stays 720 and each bar is (1280 - 720) / 2 = 280.
  for (const Case& c : cases) EXPECT_EQ(fit_letterbox({720, 1280}, c.w, c.h), c.expected) << c.w << "x" << c.h;
  EXPECT_EQ(fit_letterbox({720, 1280}, 0, 100), Viewport{});
}

TEST(Letterbox, WindowPointsMapToLogicalPixelsFromTheBottomLeft) {
  Vec2 logical{720, 1280};
  struct Case {
    const char* what;
    // Points count down from the window's top, results up from the screen's bottom: in the
    // half-size window y = 160 gives (640 - 160) * 2 = 960. Points on a bar are not clamped, so
    // 140 - 280 gives -140.
    Vec2 window, drawable, point, expected;
  } cases[] = {
      {"same size, top-left corner", {720, 1280}, {720, 1280}, {0, 0}, {0, 1280}},
      {"same size, bottom-left corner", {720, 1280}, {720, 1280}, {0, 1280}, {0, 0}},
      {"half-size window", {360, 640}, {360, 640}, {180, 160}, {360, 960}},
      {"high-density display: window units are half the pixels", {360, 640}, {720, 1280}, {90, 320}, {180, 640}},
      {"wide window: the centre stays the centre", {1280, 1280}, {1280, 1280}, {640, 640}, {360, 640}},
      {"wide window: a point on the left bar is left of the screen",
       {1280, 1280},
       {1280, 1280},
       {140, 640},
       {-140, 640}},
  };
  for (const Case& c : cases) {
    // The viewport is in drawable pixels while the point is in window units, so both sizes are
    // needed to map it.
    Viewport vp = fit_letterbox(logical, static_cast<int>(c.drawable.x), static_cast<int>(c.drawable.y));
    Vec2 p = window_to_logical(c.point, c.window, c.drawable, vp, logical);
    EXPECT_NEAR(p.x, c.expected.x, 1e-3) << c.what;
    EXPECT_NEAR(p.y, c.expected.y, 1e-3) << c.what;
  }
}

TEST(Letterbox, ASwipeMeasuresTheSameInAnyWindowSize) {
  Vec2 logical{720, 1280};
  auto swipe = [&](Vec2 window) {
    Viewport vp = fit_letterbox(logical, static_cast<int>(window.x), static_cast<int>(window.y));
    // The same gesture: from 40 % to 60 % of the game screen's height, in window units.
    auto at = [&](float fy) {
      // fy runs upwards from the viewport's bottom, hence the subtraction from the window's
      // height. At 1920x1080 the swipe covers 0.2 * 1080 = 216 units, and 216 / 0.84375 = 256.
      Vec2 p{vp.x + vp.width * 0.5f, window.y - (vp.y + vp.height * fy)};
      return window_to_logical(p, window, window, vp, logical);
    };
    return at(0.6f).y - at(0.4f).y;
  };
  EXPECT_NEAR(swipe({720, 1280}), 256, 0.01);
  EXPECT_NEAR(swipe({405, 720}), 256, 0.01);
  EXPECT_NEAR(swipe({1920, 1080}), 256, 0.01);
}

TEST(Letterbox, WindowSizedToFitTheDisplay) {
  Vec2 size = fit_window({720, 1280}, {1920, 1050}, 0.92f);
  EXPECT_LE(size.y, 1050 * 0.92f);
  // The tolerance leaves room for rounding to whole pixels.
  EXPECT_NEAR(size.x / size.y, 720.0f / 1280.0f, 0.01f);
  EXPECT_EQ(fit_window({720, 1280}, {0, 0}, 0.9f).x, 720);  // no display facts: the logical size
}

}  // namespace
}  // namespace flick
