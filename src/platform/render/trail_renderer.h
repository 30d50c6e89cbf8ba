// trail_renderer.h — a fading ribbon behind a moving scene object (the ball's kick trail). After
// every frame's updates it records where the object is, dropping points older than `time`
// seconds of scaled time; the renderer draws a camera-facing ribbon through the points, from
// `width_start` and `color_start` at the object to the end values at the oldest point.
#pragma once

#include <deque>

#include "platform/runtime/runtime.h"

namespace flick {

struct TrailPoint {
  Vec3 position;
  double time = 0;  // scaled seconds when it was recorded
};

class TrailRenderer : public Component {
 public:
  float time = 0.4f;                 // authored: seconds a point stays
  float width_start = 0.3f;          // authored: world units
  float width_end = 0;               // authored
  Color color_start{1, 1, 1, 0.8f};  // authored
  Color color_end{1, 1, 1, 0};       // authored
  float min_distance = 0.05f;        // authored: a new point only after moving this far
  bool additive = false;             // authored

  const std::deque<TrailPoint>& points() const { return points_; }
  // Forgets the recorded points (a ball moved back to the spot without a trail).
  void clear() { points_.clear(); }

  static void describe(Describe<TrailRenderer>& d);

 protected:
  void late_update() override;
  void became_inactive() override { points_.clear(); }

 private:
  std::deque<TrailPoint> points_;
};

}  // namespace flick
