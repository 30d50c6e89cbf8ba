// letterbox.h — where the game's logical screen sits in a window: scaled as large as fits with
// its aspect kept, centred, bars on the two spare sides; and the way back from a point in the
// window to the game's logical pixels (origin bottom-left), so a swipe measures the same in any
// window size.
#pragma once

#include "platform/core/math.h"

namespace flick {

// A rectangle of framebuffer pixels, origin bottom-left as GL counts them.
struct Viewport {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const Viewport&, const Viewport&) = default;
};

// The largest rectangle of the logical aspect that fits a framebuffer of `drawable` pixels.
Viewport fit_letterbox(Vec2 logical, int drawable_width, int drawable_height);

// A point in window coordinates (origin top-left, in the window's units, which differ from
// framebuffer pixels on high-density displays) in logical pixels, origin bottom-left. Points over
// the bars map outside the logical screen.
Vec2 window_to_logical(Vec2 point, Vec2 window_size, Vec2 drawable_size, const Viewport& viewport, Vec2 logical);

// The window size, in window units, that shows the logical screen as large as fits inside
// `usable` (a display's usable area) at most `fraction` of its height, keeping the aspect.
Vec2 fit_window(Vec2 logical, Vec2 usable, float fraction);

}  // namespace flick
