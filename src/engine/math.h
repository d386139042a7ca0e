// Small vector, colour and rotation types shared by the engine and the game.
#pragma once

#include <cmath>
#include <cstdint>

namespace eng {

struct Vec2 {
  float x = 0, y = 0;
  constexpr Vec2() = default;
  constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  constexpr bool operator==(const Vec2&) const = default;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
  constexpr Vec3() = default;
  constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
  constexpr Vec3& operator+=(Vec3 o) { return *this = *this + o; }
  constexpr bool operator==(const Vec3&) const = default;
  float length() const { return std::sqrt(x * x + y * y + z * z); }
  Vec3 normalized() const {
    float l = length();
    return l > 0 ? *this / l : Vec3{};
  }
};

inline float dot(Vec3 a, Vec3 b) {
  return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline Vec3 mul(Vec3 a, Vec3 b) {
  return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
  return a + (b - a) * t;
}
inline float lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

// Vector equality that tolerates rounding: the squared distance is below 1e-10.
inline bool approxEqual(Vec3 a, Vec3 b) {
  Vec3 d = a - b;
  return dot(d, d) < 1e-10f;
}
// Float equality that tolerates rounding, relative to the magnitude of the values.
inline bool approxEqual(float a, float b) {
  float m = std::fmax(1e-6f * std::fmax(std::fabs(a), std::fabs(b)), 1.1920929e-7f * 8);
  return std::fabs(b - a) < m;
}

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
};
inline Color lerp(Color a, Color b, float t) {
  return {lerp(a.r, b.r, t), lerp(a.g, b.g, t), lerp(a.b, b.b, t), lerp(a.a, b.a, t)};
}

// A rotation as a 3x3 matrix (columns are the rotated x, y and z axes). Left-handed, y up:
// a positive turn about y takes +z towards +x, as seen from above.
struct Mat3 {
  Vec3 c0{1, 0, 0}, c1{0, 1, 0}, c2{0, 0, 1};
  Vec3 operator*(Vec3 v) const { return c0 * v.x + c1 * v.y + c2 * v.z; }
  Mat3 operator*(const Mat3& o) const { return {(*this) * o.c0, (*this) * o.c1, (*this) * o.c2}; }
  Mat3 transposed() const { return {{c0.x, c1.x, c2.x}, {c0.y, c1.y, c2.y}, {c0.z, c1.z, c2.z}}; }
};

constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;

// Exact sine/cosine for quarter turns so that turned objects stay exactly on the grid.
inline void sinCosDeg(float deg, float& s, float& c) {
  float m = std::fmod(deg, 360.0f);
  if (m < 0) m += 360.0f;
  if (m == 0) {
    s = 0;
    c = 1;
    return;
  }
  if (m == 90) {
    s = 1;
    c = 0;
    return;
  }
  if (m == 180) {
    s = 0;
    c = -1;
    return;
  }
  if (m == 270) {
    s = -1;
    c = 0;
    return;
  }
  s = std::sin(deg * kDegToRad);
  c = std::cos(deg * kDegToRad);
}

// Euler angles in degrees, applied z first, then x, then y.
inline Mat3 rotationFromEuler(Vec3 e) {
  float sx, cx, sy, cy, sz, cz;
  sinCosDeg(e.x, sx, cx);
  sinCosDeg(e.y, sy, cy);
  sinCosDeg(e.z, sz, cz);
  Mat3 rx{{1, 0, 0}, {0, cx, sx}, {0, -sx, cx}};
  Mat3 ry{{cy, 0, -sy}, {0, 1, 0}, {sy, 0, cy}};
  Mat3 rz{{cz, sz, 0}, {-sz, cz, 0}, {0, 0, 1}};
  return ry * (rx * rz);
}

// An angle brought into [0, 360).
inline float normalizeAngle(float a) {
  float m = std::fmod(a, 360.0f);
  if (m < 0) m += 360.0f;
  if (m >= 360.0f) m = 0;
  return m;
}
inline Vec3 normalizeEuler(Vec3 e) {
  return {normalizeAngle(e.x), normalizeAngle(e.y), normalizeAngle(e.z)};
}

}  // namespace eng
