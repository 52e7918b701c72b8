#pragma once
// Conversions between the engine's maths and Bullet's, for the physics bridge's .cpp files.

#include "engine/core/math.h"

class btVector3;
class btQuaternion;
class btTransform;

namespace engine {

[[nodiscard]] btVector3 ToBullet(const Vec3& v);
[[nodiscard]] btQuaternion ToBullet(const Quat& q);
[[nodiscard]] btTransform ToBullet(const Vec3& position, const Quat& rotation);
[[nodiscard]] Vec3 FromBullet(const btVector3& v);
[[nodiscard]] Quat FromBullet(const btQuaternion& q);

}  // namespace engine
