/*
 * Builds rotations as quaternions, applies them and reads them back as angles. Degrees are turned
 * into radians only around the trigonometric calls. euler() and euler_angles() rely on the same
 * yaw * pitch * roll order, so a change to one must be matched in the other.
 */
#include "platform/core/math.h"

namespace flick {

namespace {
constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;

// fmod keeps the sign, so -30 stays -30 and becomes 330. A tiny negative plus 360 can round to 360
// itself, which the last test turns into 0.
float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  return a;
}
}  // namespace

Quat Quat::angle_axis(float degrees, const Vec3& axis) {
  Vec3 n = axis.normalized();
  float half = degrees * kDegToRad * 0.5f;
  float s = std::sin(half);
  return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(float pitch_x, float yaw_y, float roll_z) {
  return angle_axis(yaw_y, {0, 1, 0}) * angle_axis(pitch_x, {1, 0, 0}) * angle_axis(roll_z, {0, 0, 1});
}

Quat Quat::look_rotation(const Vec3& forward, const Vec3& up) {
  Vec3 f = forward.normalized();
  if (f.length() == 0) return identity();
  Vec3 r = up.cross(f);
  // Forward parallel to up: any right axis perpendicular to forward will do.
  if (r.length() < 1e-6f) r = Vec3{0, 0, 1}.cross(f).length() > 1e-6f ? Vec3{0, 0, 1}.cross(f) : Vec3{1, 0, 0};
  r = r.normalized();
  Vec3 u = f.cross(r);
  // Columns of the rotation matrix: right, up, forward.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  // The trace gives s = 4w, which nears zero for half turns, so the other branches divide by the
  // largest of x, y and z instead. Forward (0, 0, -1) has trace -1 and m11 = 1: s = 4 and q = (0,
  // 1, 0, 0).
  float trace = m00 + m11 + m22;
  Quat q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Vec3 Quat::rotate(const Vec3& v) const {
  Vec3 q{x, y, z};
  // Expands q * v * inverse(q) for a unit quaternion; any other length distorts the result.
  Vec3 t = q.cross(v) * 2.0f;
  return v + t * w + q.cross(t);
}

Quat Quat::inverse() const {
  float n = x * x + y * y + z * z + w * w;
  if (n <= 0) return identity();
  return {-x / n, -y / n, -z / n, w / n};
}

Quat Quat::normalized() const {
  float n = std::sqrt(x * x + y * y + z * z + w * w);
  if (n <= 1e-12f) return identity();
  return {x / n, y / n, z / n, w / n};
}

Vec3 Quat::euler_angles() const {
  // Inverse of euler(): R = Ry * Rx * Rz.
  Vec3 f = rotate({0, 0, 1});
  Vec3 u = rotate({0, 1, 0});
  Vec3 r = rotate({1, 0, 0});
  float sin_pitch = -f.y;
  // Rounding can push the sine just past 1, where asin gives NaN.
  sin_pitch = sin_pitch > 1 ? 1 : (sin_pitch < -1 ? -1 : sin_pitch);
  float pitch = std::asin(sin_pitch);
  float yaw, roll;
  // Past about 89.7 degrees of pitch, f.x and f.z are too small to give a heading. At pitch 90,
  // yaw 50 with roll 20 comes back as yaw 30, roll 0.
  if (std::fabs(sin_pitch) < 0.99999f) {
    yaw = std::atan2(f.x, f.z);
    roll = std::atan2(r.y, u.y);
  } else {
    // Looking straight up or down: fold roll into yaw.
    yaw = std::atan2(-r.z, r.x);
    roll = 0;
  }
  return {wrap360(pitch * kRadToDeg), wrap360(yaw * kRadToDeg), wrap360(roll * kRadToDeg)};
}

// From 350 to 10, fmod gives -340 and the result is 20; exactly -180 becomes 180.
float delta_angle(float a, float b) {
  float d = std::fmod(b - a, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d <= -180.0f) d += 360.0f;
  return d;
}

// The result is not wrapped: halfway from 350 to 10 is 360, not 0.
float lerp_angle(float a, float b, float t) { return a + delta_angle(a, b) * clamp01(t); }

}  // namespace flick
