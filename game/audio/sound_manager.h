#pragma once
// SoundManager: plays every sound effect of a level scene, one operation per effect, reached through its
// singleton. Effects are one-shots on the manager's own audio source, so several sound at once; enemy bomb
// explosions use the source's main playback instead and are dropped while one still plays. "SoundOff" = 1
// mutes by volume: effects are still played, silently.

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/scene/asset_ref.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class SoundManager : public engine::Component {
 public:
  static constexpr const char* kTypeName = "SoundManager";
  using Clip = engine::AssetRef<engine::AudioClip>;

  /// The first live one wins.
  static engine::Ref<SoundManager> soundManager;
  /// The effects source on the manager's own object (looked up at creation).
  engine::Ref<engine::AudioSource> _audio;
  /// The enemy-explosion source: the first source on the manager's object or below it (looked up at
  /// creation).
  engine::Ref<engine::AudioSource> enemyBombaudio;
  Clip BigExplosion;   ///< barrels, punching gloves
  Clip BombExplosion;  ///< bombs
  Clip enemydeath;
  Clip PlayerDeath;
  Clip PlayerHurt;
  Clip EnemyHurt;
  Clip ThrowSound;
  Clip LevelClear;
  Clip LevelFailed;
  Clip ButtonSound;
  Clip CoinSound;  ///< coins arrive on a balance label; may be empty

  void OnCreate() override;
  void OnFirstFrame() override;

  void PlayBigExplosionSound();
  void PlayBombSound();
  /// Not queued: dropped while an earlier enemy explosion still plays.
  void PlayEnemyBombSound();
  void EnemyDiedSound();
  void PlayPlayerDeath();
  void PlayPlayerHurt();
  void PlayEnemyHurtSound();
  void PlayThrowSound();
  void PlayLevelClear();
  void PlayLevelFailed();
  void PlayButtonSound();
  void PlayCoinSound();
  /// A one-shot of `clip` on the effects source.
  void PlayClip(const Clip& clip);
  /// Applies "SoundOff": exactly 1 sets both sources' volume to 0, anything else to 1.
  void CheckMusic();

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
