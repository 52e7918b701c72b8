#pragma once
// The push of every blast in the game: bombs, barrels, punching gloves and asteroids fling bodies the same
// way, each with its own upward share and impulse. The push does not fall off with distance: every body in
// reach gets the same impulse, pointing away from the blast level with the ground and tilted up by `yForce`.
// Also the large blast effect that barrels, asteroids and kill zones show.

#include "engine/core/math.h"

namespace engine {
class RigidBody;
class SceneObject;
}  // namespace engine

namespace game {

/// Shorter vectors have no direction: a body exactly at the blast is pushed straight up (or not at all).
inline constexpr float kMinPushDirectionLength = 0.00001f;

/// The unit direction of the push on a body at `body` from a blast at `centre`; zero when it has none.
[[nodiscard]] engine::Vec3 ExplosionPushDirection(const engine::Vec3& centre, const engine::Vec3& body,
                                                  float yForce);
/// Adds the push (direction × `explosionForce`, N·s) to one body as an impulse.
void ApplyExplosionPush(const engine::Vec3& centre, float yForce, float explosionForce,
                        engine::RigidBody& rb);
/// The push on every active body of a character: its root's and its bones'.
void PushCharacterBodies(const engine::Vec3& centre, float yForce, float explosionForce,
                         engine::SceneObject& character);
/// A copy from the pool "LargeExplosive" at `position`, its particles cleared so that it starts afresh.
void ShowLargeExplosion(const engine::Vec3& position);

}  // namespace game
