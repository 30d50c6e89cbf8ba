/*
 * Plain arithmetic between logical screen, window and framebuffer; the viewport from fit_letterbox
 * is what window_to_logical needs to map a point back.
 */
#include "backends/sdl/letterbox.h"

#include <algorithm>
#include <cmath>

namespace flick {

Viewport fit_letterbox(Vec2 logical, int drawable_width, int drawable_height) {
  if (logical.x <= 0 || logical.y <= 0 || drawable_width <= 0 || drawable_height <= 0) return {};
  // 720x1280 in 1920x1080 gives a scale of 0.84375, so 607.5 rounds to 608 wide by 1080 high, at x
  // = 656, y = 0.
  float scale = std::min(drawable_width / logical.x, drawable_height / logical.y);
  int w = std::max(1, static_cast<int>(std::lround(logical.x * scale)));
  int h = std::max(1, static_cast<int>(std::lround(logical.y * scale)));
  w = std::min(w, drawable_width);
  h = std::min(h, drawable_height);
  return {(drawable_width - w) / 2, (drawable_height - h) / 2, w, h};
}

Vec2 window_to_logical(Vec2 p, Vec2 window_size, Vec2 drawable_size, const Viewport& vp, Vec2 logical) {
  if (window_size.x <= 0 || window_size.y <= 0 || vp.width <= 0 || vp.height <= 0) return {};
  float px = p.x * drawable_size.x / window_size.x;
  // Converted to framebuffer pixels before the flip, because vp is in those units.
  float py_from_bottom = drawable_size.y - p.y * drawable_size.y / window_size.y;
  return {(px - vp.x) * logical.x / vp.width, (py_from_bottom - vp.y) * logical.y / vp.height};
}

Vec2 fit_window(Vec2 logical, Vec2 usable, float fraction) {
  if (logical.x <= 0 || logical.y <= 0 || usable.x <= 0 || usable.y <= 0) return logical;
  // The fraction limits only the height; rounding down keeps the size within usable.
  float scale = std::min(usable.x / logical.x, usable.y * fraction / logical.y);
  return {std::floor(logical.x * scale), std::floor(logical.y * scale)};
}

}  // namespace flick
