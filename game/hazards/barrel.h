#pragma once
// Barrel: an explosive barrel, standing in the arena or dropped from the sky (a pooled copy). The first touch
// of a character blows it up: it vanishes, the large blast and its sound play where it stood, and the
// character is knocked into its ragdoll, loses kDamage hit points and is flung away. The ground, walls, other
// barrels and bombs leave it alone. Its object carries a rigid body, a collider and the tag "Barel".

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
struct ContactEvent;
}  // namespace engine

namespace game {

class Barrel : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Barrel";
  static constexpr float kDamage = 50;  ///< hit points a blast costs the character that touched it

  float explosionForce = 10;  ///< N·s given to each body of the character
  float yForce = 5;           ///< upward share of the push direction before it is normalised

  void OnContact(const engine::ContactEvent& contact) override;

  static void Register(engine::TypeRegistry& r);

 private:
  /// Gone at once (free for its pool again), with the blast effect at its place.
  void Blow();
};

}  // namespace game
