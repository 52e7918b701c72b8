#pragma once
// Vector maths for the engine and the game, on GLM. Conventions: +y is up, +z is forward and +x is right;
// angles handed to and from game code are in degrees; Euler angles apply z, then x, then y (about the world
// axes).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float kPi = 3.14159265358979323846f;
inline constexpr float kDeg2Rad = kPi / 180.0f;
inline constexpr float kRad2Deg = 180.0f / kPi;

inline constexpr Vec3 kForward{0, 0, 1};
inline constexpr Vec3 kRight{1, 0, 0};
inline constexpr Vec3 kUp{0, 1, 0};

[[nodiscard]] inline Quat IdentityQuat() { return Quat(1, 0, 0, 0); }

/// Rotation from Euler angles in degrees (z, then x, then y).
[[nodiscard]] Quat EulerToQuat(const Vec3& degrees);
/// Euler angles in degrees, each in [0, 360).
[[nodiscard]] Vec3 QuatToEuler(const Quat& q);
/// Rotation by `degrees` about `axis` (normalised here; a zero axis gives identity).
[[nodiscard]] Quat AngleAxis(float degrees, const Vec3& axis);
/// Rotation whose forward is `forward` and whose up is as close to `up` as it can be; identity for a zero
/// forward.
[[nodiscard]] Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
/// Turns `from` toward `to` by at most `maxDegrees` (negative turns away, never past the opposite).
[[nodiscard]] Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
/// Turns `current` toward `target` by at most `maxRadians`, keeping the length of `current`. Either vector
/// being (nearly) zero leaves `current` as it is; opposite vectors turn about up, so a level one stays level.
[[nodiscard]] Vec3 TurnTowards(Vec3 current, Vec3 target, float maxRadians);
/// Angle between two rotations in degrees, in [0, 180].
[[nodiscard]] float AngleBetween(const Quat& a, const Quat& b);
/// Unsigned angle between two vectors in degrees, in [0, 180]; 0 when either is (near) zero.
[[nodiscard]] float AngleBetween(const Vec3& a, const Vec3& b);
/// Moves `current` toward `target` by at most `maxDistance`.
[[nodiscard]] Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDistance);
/// The vector scaled to length 1; zero for a (near) zero vector instead of NaN.
[[nodiscard]] Vec3 SafeNormalize(const Vec3& v);
[[nodiscard]] Vec2 SafeNormalize(const Vec2& v);
/// Linear interpolation with t clamped to [0, 1].
[[nodiscard]] float Lerp(float a, float b, float t);
[[nodiscard]] Vec3 Lerp(const Vec3& a, const Vec3& b, float t);
[[nodiscard]] float Clamp01(float v);
[[nodiscard]] bool IsFinite(const Vec3& v);
[[nodiscard]] bool IsFinite(const Quat& q);

}  // namespace engine
