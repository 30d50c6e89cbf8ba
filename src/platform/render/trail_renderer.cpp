/*
 * Records a moving object's path as points in time order, oldest at the front, so late_update()
 * can expire them from the front and stop at the first one still young enough.
 */
#include "platform/render/trail_renderer.h"

namespace flick {

void TrailRenderer::late_update() {
  double now = engine().time();
  while (!points_.empty() && now - points_.front().time > time) points_.pop_front();
  Vec3 here = game_object().position();
  // The empty test must come first, since back() needs at least one point, and expiry above may
  // have removed them all.
  if (points_.empty() || (here - points_.back().position).length() >= min_distance) {
    points_.push_back({here, now});
  } else {
    // Standing still: the newest point keeps up with the object and stays fresh.
    points_.back() = {here, points_.back().time};
  }
}

void TrailRenderer::describe(Describe<TrailRenderer>& d) {
  d.field("time", &TrailRenderer::time)
      .field("width_start", &TrailRenderer::width_start)
      .field("width_end", &TrailRenderer::width_end)
      .field("color_start", &TrailRenderer::color_start)
      .field("color_end", &TrailRenderer::color_end)
      .field("min_distance", &TrailRenderer::min_distance)
      .field("additive", &TrailRenderer::additive);
}

FLICK_COMPONENT(TrailRenderer)

}  // namespace flick
