#pragma once
// Puncher: the contact handler of a punching glove, and of an asteroid falling from the sky (`asteroid` set).
// While armed (`Damagable`), a character it touches hears the punch, is knocked into its ragdoll, loses hit
// points and is flung away with the explosion push; an asteroid then bursts into the large blast, and also
// bursts, with the big explosion sound, when it lands on the ground. A glove is armed by its BoxingGloveAnim
// only while it punches. The object carries a rigid body and a collider.

#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/scene/asset_ref.h"

namespace engine {
class TypeRegistry;
struct ContactEvent;
}  // namespace engine

namespace game {

class SoundManager;

class Puncher : public engine::Component {
 public:
  static constexpr const char* kTypeName = "Puncher";

  bool Damagable = false;                     ///< armed: contacts have an effect only while set
  float yForce = 2;                           ///< upward share of the push direction before it is normalised
  engine::AssetRef<engine::AudioClip> punch;  ///< played once on every character it hits
  float explosionForce = 5;                   ///< N·s given to each body of the character hit
  engine::Ref<SoundManager> soundManager;     ///< the sound singleton, taken on the first frame
  bool asteroid = false;                      ///< falls from the sky and bursts on what it hits

  void OnFirstFrame() override;
  /// A reused asteroid starts its fall at rest.
  void OnEnable() override;
  void OnContact(const engine::ContactEvent& contact) override;

  static void Register(engine::TypeRegistry& r);

 private:
  /// Gone (free for its pool again), with the large blast at its place.
  void Burst();
  void PlayPunch();
};

}  // namespace game
