/*
 * Builds and combines 4 × 4 matrices for column vectors: A * B applies B first, and translation
 * sits in column 3. The builders write only the entries they need, so they rely on a
 * default-constructed Mat4 being the identity. The camera looks along its +z axis, and
 * perspective() copies that depth into w, which project() then divides by. inverse() and
 * normal_matrix() both work from cofactors and have their own answer for a determinant close to
 * zero.
 */
#include "backends/gl/gl_math.h"

#include <cmath>

namespace flick {

Mat4 Mat4::translation(Vec3 t) {
  Mat4 r;
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

Mat4 Mat4::scaling(Vec3 s) {
  Mat4 r;
  r.at(0, 0) = s.x;
  r.at(1, 1) = s.y;
  r.at(2, 2) = s.z;
  return r;
}

Mat4 Mat4::rotation(Quat q) {
  Mat4 r;
  // The columns of a rotation matrix are the turned unit axes.
  Vec3 cols[3] = {q.rotate({1, 0, 0}), q.rotate({0, 1, 0}), q.rotate({0, 0, 1})};
  for (int c = 0; c < 3; ++c) {
    r.at(0, c) = cols[c].x;
    r.at(1, c) = cols[c].y;
    r.at(2, c) = cols[c].z;
  }
  return r;
}

// Equals translation * rotation * scaling without the two products. Scaling a column acts before
// the rotation, so s stretches along the object's own axes.
Mat4 Mat4::trs(Vec3 t, Quat q, Vec3 s) {
  Mat4 r = rotation(q);
  for (int c = 0; c < 3; ++c) {
    float k = c == 0 ? s.x : c == 1 ? s.y : s.z;
    for (int row = 0; row < 3; ++row) r.at(row, c) *= k;
  }
  r.at(0, 3) = t.x;
  r.at(1, 3) = t.y;
  r.at(2, 3) = t.z;
  return r;
}

// The inverse of the camera's placement, for a unit q: its axes become the rows. With the eye at
// (0, 0, -10) and no rotation, the last entry of row 2 is 10, so the world's origin lies 10 in
// front.
Mat4 Mat4::view(Vec3 eye, Quat q) {
  Vec3 right = q.rotate({1, 0, 0}), up = q.rotate({0, 1, 0}), fwd = q.rotate({0, 0, 1});
  Mat4 r;
  Vec3 rows[3] = {right, up, fwd};
  for (int row = 0; row < 3; ++row) {
    r.at(row, 0) = rows[row].x;
    r.at(row, 1) = rows[row].y;
    r.at(row, 2) = rows[row].z;
    r.at(row, 3) = -rows[row].dot(eye);
  }
  return r;
}

// fov is the full vertical angle in degrees; dividing by 360 halves it as well, so 90 gives t = 1.
// Depth runs from -1 at n to 1 at f: with n = 1 and f = 3, z = 3 gives (2 * 3 - 3) / 3 = 1. n and
// f must differ.
Mat4 Mat4::perspective(float fov, float aspect, float n, float f) {
  Mat4 r;
  float t = 1.0f / std::tan(fov * 3.14159265f / 360.0f);
  r.at(0, 0) = t / aspect;
  r.at(1, 1) = t;
  r.at(2, 2) = (f + n) / (f - n);
  r.at(2, 3) = -2 * f * n / (f - n);
  r.at(3, 2) = 1;
  r.at(3, 3) = 0;
  return r;
}

// Maps x from 0..w and y from 0..h to -1..1, with the origin at the bottom left: for w = 800, x =
// 400 lands on 0.
Mat4 Mat4::ortho(float w, float h) {
  Mat4 r;
  r.at(0, 0) = 2 / w;
  r.at(1, 1) = 2 / h;
  r.at(2, 2) = -1;
  r.at(0, 3) = -1;
  r.at(1, 3) = -1;
  return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
  Mat4 r;
  for (int row = 0; row < 4; ++row)
    for (int c = 0; c < 4; ++c) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, c);
      r.at(row, c) = s;
    }
  return r;
}

// Leaves out the bottom row, so it suits matrices without perspective; project() handles the
// others.
Vec3 Mat4::transform_point(Vec3 p) const {
  return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
          at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
          at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
}

// Column 3 is left out because moving an object does not turn its directions.
Vec3 Mat4::transform_direction(Vec3 d) const {
  return {at(0, 0) * d.x + at(0, 1) * d.y + at(0, 2) * d.z, at(1, 0) * d.x + at(1, 1) * d.y + at(1, 2) * d.z,
          at(2, 0) * d.x + at(2, 1) * d.y + at(2, 2) * d.z};
}

// w_out receives w before the division; with a perspective matrix a negative value means the point
// is behind the eye. When w is almost 0 the point comes back undivided.
Vec3 Mat4::project(Vec3 p, float* w_out) const {
  Vec3 v = transform_point(p);
  float w = at(3, 0) * p.x + at(3, 1) * p.y + at(3, 2) * p.z + at(3, 3);
  if (w_out) *w_out = w;
  return std::fabs(w) > 1e-12f ? v / w : v;
}

Mat4 Mat4::inverse() const {
  // Cofactor expansion (the usual 4 × 4 inverse).
  const float* a = m.data();
  // Holds for row-wise and column-wise storage alike, because the inverse of a transpose is the
  // transpose of the inverse.
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] -
           a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] +
           a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] -
           a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] +
            a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] -
            a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Mat4 r;
  // A matrix that cannot be inverted gives r as constructed, with no error. The limit also catches
  // very small scales: 1e-7 on each axis has a determinant of 1e-21.
  if (std::fabs(det) < 1e-20f) return r;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
  return r;
}

// Keeps normals perpendicular under uneven scaling: a scale of (2, 1, 1) gives the diagonal 0.5,
// 1, 1. The results are not of unit length in general.
std::array<float, 9> Mat4::normal_matrix() const {
  // Inverse transpose of the 3 × 3 block: the cofactor matrix over the determinant.
  float a = at(0, 0), b = at(0, 1), c = at(0, 2);
  float d = at(1, 0), e = at(1, 1), f = at(1, 2);
  float g = at(2, 0), h = at(2, 1), i = at(2, 2);
  float co[3][3] = {{e * i - f * h, -(d * i - f * g), d * h - e * g},
                    {-(b * i - c * h), a * i - c * g, -(a * h - b * g)},
                    {b * f - c * e, -(a * f - c * d), a * e - b * d}};
  float det = a * co[0][0] + b * co[0][1] + c * co[0][2];
  // For a flattened object the cofactors are used undivided. A scale of (1, 1, 0) leaves just the
  // z entry, which is the direction a flat sheet faces.
  if (std::fabs(det) < 1e-20f) det = 1;
  std::array<float, 9> out{};
  // Inverse transpose = cofactor / det; stored column-major: element (row, col) at col * 3 + row.
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) out[col * 3 + row] = co[row][col] / det;
  return out;
}

}  // namespace flick
