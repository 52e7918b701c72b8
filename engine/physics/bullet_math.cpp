/*
 * Copies vectors, quaternions and poses between the engine's types and Bullet's, without changing
 * units or axes.
 */
#include "engine/physics/bullet_math.h"

#include <LinearMath/btTransform.h>

namespace engine {

btVector3 ToBullet(const Vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion ToBullet(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
btTransform ToBullet(const Vec3& position, const Quat& rotation) {
  return btTransform(ToBullet(rotation), ToBullet(position));
}
Vec3 FromBullet(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
// Quat's constructor takes w first, whereas btQuaternion's takes it last.
Quat FromBullet(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

}  // namespace engine
