#pragma once
// Health: the hit points of one character, the player's or an enemy's. Every source of damage goes through
// TakeDamage. At zero the character leaves everyone's targeting (layer 0) and its death is reported once to
// the match controller; the player's body goes limp and disappears after a pause. An enemy picks one of its
// skins at random on its first frame.

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/combat/multicast_event.h"

namespace engine {
class Animator;
class Image;
class TypeRegistry;
}  // namespace engine

namespace game {

class MatchReferee;

class Health : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Health";
  static constexpr int kSkinCount = 5;           ///< the first children of a character root are its skins
  static constexpr int kDeadLayer = 0;           ///< no view cone targets it
  static constexpr float kRagdollToSound = 1;    ///< s from the player's death to its death sound
  static constexpr float kSoundToDisappear = 5;  ///< s from the death sound to the body's deactivation

  using OnDamageTaken = MulticastEvent<float>;  ///< the damage as passed in
  using OnDeath = MulticastEvent<>;

  float maxHealth = 0;      ///< hit points when full
  float currentHealth = 0;  ///< reset to maxHealth whenever enabled; at or below 0 the character is dead
  float upgradeLevel = 1;   ///< factor on every incoming damage; replaced at enable by "PlayerUpgradeLevel"
  engine::Ref<engine::Image> healthBar;    ///< optional; fill = currentHealth / maxHealth
  engine::Ref<engine::Animator> animator;  ///< optional; trigger "TakeDamage" on every hit
  OnDamageTaken DamageTaken;
  OnDeath Died;
  bool enemyHealth = false;               ///< true on enemies
  engine::Ref<MatchReferee> gameManager;  ///< the scene's match controller, found on the first frame
  bool alreadyDied = false;               ///< set by the first reported death; never cleared

  void OnEnable() override;
  void OnFirstFrame() override;

  /// The single entry for all damage; ignored while dead.
  void TakeDamage(float damage);
  /// Takes a living character out of the match for good: no hit points left and the death reported, as a
  /// killing hit would, so that the match can still end. Nothing happens to a dead one.
  void Kill();
  /// Adds to upgradeLevel and stores the sum as "PlayerUpgradeLevel".
  void Upgrade(float upgradeAmount);
  /// Shows one of the first kSkinCount children at random and hides the others among them.
  void EnableRandomSkin();
  /// The player's death: ragdoll at once, death sound 1 s later, the object deactivated 5 s after that.
  engine::Sequence DeactivateAfterTime();

  static void Register(engine::TypeRegistry& r);

 private:
  void Die();  ///< what a killing hit does after the hit itself
};

}  // namespace game
