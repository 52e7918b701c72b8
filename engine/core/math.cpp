/*
 * Converts between Euler angles and quaternions, and builds, compares and steps rotations and
 * vectors. Inputs are mostly guarded in two ways: lengths or angles near zero return early before
 * a division, and cosines are clamped before acos or asin, since rounding just past 1 would give
 * NaN. RotateTowards measures its step with AngleBetween, and QuatToEuler undoes the
 * multiplication order of EulerToQuat, so those pairs must change together.
 */
#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

float WrapDegrees(float d) {
  float r = std::fmod(d, 360.0f);
  if (r < 0) r += 360.0f;
  // Adding 360 to a tiny negative remainder such as -0.000001 rounds to exactly 360 in a float,
  // which would break the [0, 360) range.
  if (r >= 360.0f) r -= 360.0f;
  return r;
}

constexpr float kEpsilon = 1e-6f;

}  // namespace

Quat EulerToQuat(const Vec3& degrees) {
  const Quat qx = glm::angleAxis(degrees.x * kDeg2Rad, kRight);
  const Quat qy = glm::angleAxis(degrees.y * kDeg2Rad, kUp);
  const Quat qz = glm::angleAxis(degrees.z * kDeg2Rad, kForward);
  // The rightmost factor acts first, so this turns about z, then x, then y.
  return glm::normalize(qy * qx * qz);
}

Vec3 QuatToEuler(const Quat& q) {
  // R = Ry * Rx * Rz; glm matrices are column-major: m[col][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // Row 1, column 2 of R is -sin(x). The other entries read below are a sine and cosine of y or z,
  // both scaled by cos(x), which atan2 cancels.
  const float r12 = m[2][1];
  const float sx = std::clamp(-r12, -1.0f, 1.0f);
  float x = std::asin(sx);
  float y = 0;
  float z = 0;
  if (std::abs(sx) < 0.99999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold z into y
    // Near x = ±90 degrees cos(x) vanishes and only a combination of y and z can be recovered.
    // Angles (90, 30, 10) come back as (90, 20, 0), which is the same rotation.
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {WrapDegrees(x * kRad2Deg), WrapDegrees(y * kRad2Deg), WrapDegrees(z * kRad2Deg)};
}

Quat AngleAxis(float degrees, const Vec3& axis) {
  const float len = glm::length(axis);
  if (len < kEpsilon) return IdentityQuat();
  return glm::angleAxis(degrees * kDeg2Rad, axis / len);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < kEpsilon) return IdentityQuat();
  const Vec3 z = forward / len;
  Vec3 x = glm::cross(up, z);
  if (glm::length(x) < kEpsilon) {  // forward parallel to up: any right will do
    // The substitute must not be parallel to z itself, so a steep z is crossed with right instead
    // of up.
    x = glm::cross(std::abs(z.y) < 0.9f ? kUp : kRight, z);
  }
  x = glm::normalize(x);
  const Vec3 y = glm::cross(z, x);
  return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

float AngleBetween(const Quat& a, const Quat& b) {
  // q and -q are the same rotation, hence the absolute value. The dot product is the cosine of
  // half the angle, hence the doubling below.
  const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

float AngleBetween(const Vec3& a, const Vec3& b) {
  const float la = glm::length(a);
  const float lb = glm::length(b);
  if (la < 1e-15f || lb < 1e-15f) return 0.0f;
  const float c = std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f);
  return std::acos(c) * kRad2Deg;
}

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float angle = AngleBetween(from, to);
  if (angle < kEpsilon) return to;
  // With 90 degrees to go and a limit of 30, t is 1/3; a limit beyond the angle stops at `to`.
  const float t = std::min(1.0f, maxDegrees / angle);
  return glm::normalize(glm::slerp(from, to, t));
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance) {
  const Vec3 d = target - current;
  const float dist = glm::length(d);
  // The second test prevents a division by zero when the points coincide and maxDistance is
  // negative.
  if (dist <= maxDistance || dist < kEpsilon) return target;
  return current + d / dist * maxDistance;
}

Vec3 SafeNormalize(const Vec3& v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : Vec3(0);
}

Vec2 SafeNormalize(const Vec2& v) {
  const float len = glm::length(v);
  return len > 1e-5f ? v / len : Vec2(0);
}

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool IsFinite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

Vec3 TurnTowards(Vec3 current, Vec3 target, float maxRadians) {
  constexpr float kMinLength = 0.00001f;  // shorter vectors have no direction
  const float currentLength = glm::length(current);
  const float targetLength = glm::length(target);
  if (currentLength <= kMinLength || targetLength <= kMinLength) return current;
  const Vec3 from = current / currentLength;
  const Vec3 to = target / targetLength;
  const float angle = std::acos(std::clamp(glm::dot(from, to), -1.0f, 1.0f));
  if (angle <= maxRadians) return to * currentLength;
  Vec3 axis = glm::cross(from, to);
  // Opposite vectors have a zero cross product and so no axis of their own. Up serves unless
  // `from` is itself vertical, where turning about up would not move it.
  if (glm::length(axis) <= kMinLength) axis = glm::length(glm::cross(from, kUp)) > kMinLength ? kUp : kRight;
  return glm::angleAxis(maxRadians, glm::normalize(axis)) * from * currentLength;
}

}  // namespace engine
