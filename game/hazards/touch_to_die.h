#pragma once
// TouchToDie: a kill zone, a trigger volume or a solid object of the level (what lies below and around the
// arena). A character that enters or touches it takes 100 damage and dies, however many hit points it had
// (nothing comes back out of the void, and a survivor there would leave the match undecided); its ragdoll
// freezes 5 s later and, for the player, the follow camera lets go so the body falls out of view; an enemy is
// switched off 3 s later. A barrel that falls into the volume blows up at the zone's own position; an
// asteroid that falls into it is switched off, free for its pool again.

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class TypeRegistry;
class VirtualCamera;
struct ContactEvent;
struct TriggerEvent;
}  // namespace engine

namespace game {

class TouchToDie : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TouchToDie";
  static constexpr float kDamage = 100;  ///< hit points of the hit, before the character is killed outright

  engine::Ref<engine::VirtualCamera> playerFollowCam;  ///< follows the player during a match

  void OnTriggerEnter(const engine::TriggerEvent& trigger) override;
  void OnContact(const engine::ContactEvent& contact) override;

  static void Register(engine::TypeRegistry& r);

 private:
  /// The checks on the other object and on its hierarchy's root; each is independent, so a character's root
  /// collider passes two of them. Barrels blow up only on `entered` (the trigger volume).
  void Hit(engine::SceneObject& other, bool entered);
  void HitPlayer(engine::SceneObject& player);
  void HitEnemy(engine::SceneObject& enemy);
};

}  // namespace game
