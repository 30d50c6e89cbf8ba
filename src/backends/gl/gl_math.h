// gl_math.h — the few 4 × 4 matrix operations the renderer needs, column-major as GL reads them.
// Views look along +z with +y up, as the game's left-handed world does.
#pragma once

#include <array>

#include "platform/core/math.h"

namespace flick {

struct Mat4 {
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  const float* data() const { return m.data(); }

  static Mat4 identity() { return {}; }
  static Mat4 translation(Vec3 t);
  static Mat4 scaling(Vec3 s);
  static Mat4 rotation(Quat q);
  // Translation × rotation × scale.
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  // A camera at `eye` with orientation `r`: +z of the camera looks into the screen.
  static Mat4 view(Vec3 eye, Quat r);
  // Perspective for views along +z; depth −1 at `near`, +1 at `far`.
  static Mat4 perspective(float fov_y_degrees, float aspect, float near, float far);
  // Maps the rectangle [0, width] × [0, height] onto the screen.
  static Mat4 ortho(float width, float height);

  Mat4 operator*(const Mat4& o) const;
  Vec3 transform_point(Vec3 p) const;
  Vec3 transform_direction(Vec3 d) const;
  // The full product with w; returns the divided point and w.
  Vec3 project(Vec3 p, float* w_out = nullptr) const;
  Mat4 inverse() const;
  // The inverse transpose of the upper 3 × 3, for normals, as 9 floats column-major.
  std::array<float, 9> normal_matrix() const;
};

}  // namespace flick
