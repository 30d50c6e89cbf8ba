// math.h — vectors, rotations and colours for placement, physics and drawing.
//
// World axes: +x right, +y up, +z forward (left-handed, as the camera and the flick expect).
// Angles given to and returned by the helpers are in degrees unless a name says otherwise.
#pragma once

#include <cmath>

namespace flick {

struct Vec2 {
  float x = 0, y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;

  friend bool operator==(const Vec3&, const Vec3&) = default;
  Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vec3 operator-() const { return {-x, -y, -z}; }
  Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vec3& operator+=(const Vec3& o) { return *this = *this + o; }
  Vec3& operator-=(const Vec3& o) { return *this = *this - o; }
  Vec3 scaled(const Vec3& o) const { return {x * o.x, y * o.y, z * o.z}; }
  float dot(const Vec3& o) const { return x * o.x + y * o.y + z * o.z; }
  Vec3 cross(const Vec3& o) const { return {y * o.z - z * o.y, z * o.x - x * o.z, x * o.y - y * o.x}; }
  float length() const { return std::sqrt(dot(*this)); }
  Vec3 normalized() const {
    float l = length();
    return l > 1e-12f ? *this / l : Vec3{};
  }
};

struct Quat {
  float x = 0, y = 0, z = 0, w = 1;

  friend bool operator==(const Quat&, const Quat&) = default;
  static Quat identity() { return {}; }
  // Rotation about a unit axis by an angle in degrees.
  static Quat angle_axis(float degrees, const Vec3& axis);
  // Unity-style Euler angles in degrees: z, then x, then y (roll, pitch, yaw).
  static Quat euler(float pitch_x, float yaw_y, float roll_z);
  // Rotation whose forward (+z) points along `forward`, with `up` as the up hint.
  static Quat look_rotation(const Vec3& forward, const Vec3& up = {0, 1, 0});

  Quat operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
  }
  Vec3 rotate(const Vec3& v) const;
  Quat inverse() const;
  Quat normalized() const;
  // Euler angles in degrees, each in [0, 360), as (pitch x, yaw y, roll z).
  Vec3 euler_angles() const;
  // The heading about the vertical axis, in degrees in [0, 360).
  float yaw() const { return euler_angles().y; }
};

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  friend bool operator==(const Color&, const Color&) = default;
};

inline float clamp01(float t) { return t < 0 ? 0 : (t > 1 ? 1 : t); }
// a + (b - a) * t with t clamped to [0, 1].
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }
// b - a brought into (-180, 180] by whole turns.
float delta_angle(float a, float b);
// Angle interpolation through the smaller turn, t clamped to [0, 1].
float lerp_angle(float a, float b, float t);

}  // namespace flick
