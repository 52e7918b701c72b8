/*
 * Turns named effect calls into playback on up to two audio sources and sets their volume from the
 * stored switch. OnCreate finds the sources, so it has to run before the other methods, which use
 * them unchecked. Most effects go through PlayClip; the enemy bomb alone sets a source's clip and
 * calls Play.
 */
#include "game/audio/sound_manager.h"

#include "engine/core/type_registry.h"
#include "game/base/saved_keys.h"

namespace game {

engine::Ref<SoundManager> SoundManager::soundManager;

void SoundManager::OnCreate() {
  // A second manager leaves the singleton alone but still looks up its own sources below.
  if (!soundManager.Exists()) soundManager = this;
  _audio = GetComponent<engine::AudioSource>();
  // The object itself is searched first, so this is the same source as _audio when the object has one.
  enemyBombaudio = GetComponentInChildren<engine::AudioSource>();
}

// Applies the stored switch at start; later changes arrive through SetSoundOff, which reaches the
// singleton only.
void SoundManager::OnFirstFrame() { CheckMusic(); }

void SoundManager::CheckMusic() {
  const float volume = saved_keys::SoundOff().Read() == 1 ? 0.0f : 1.0f;
  // With one shared source both calls set the same volume, which is harmless.
  _audio->SetVolume(volume);
  enemyBombaudio->SetVolume(volume);
}

// Leaves the source's clip field untouched, so effects don't overwrite what PlayEnemyBombSound put
// there.
void SoundManager::PlayClip(const Clip& clip) { _audio->PlayOneShot(clip); }

void SoundManager::PlayBigExplosionSound() { PlayClip(BigExplosion); }
void SoundManager::PlayBombSound() { PlayClip(BombExplosion); }
void SoundManager::EnemyDiedSound() { PlayClip(enemydeath); }
void SoundManager::PlayPlayerDeath() { PlayClip(PlayerDeath); }
void SoundManager::PlayPlayerHurt() { PlayClip(PlayerHurt); }
void SoundManager::PlayEnemyHurtSound() { PlayClip(EnemyHurt); }
void SoundManager::PlayThrowSound() { PlayClip(ThrowSound); }
void SoundManager::PlayLevelClear() { PlayClip(LevelClear); }
void SoundManager::PlayLevelFailed() { PlayClip(LevelFailed); }
void SoundManager::PlayButtonSound() { PlayClip(ButtonSound); }

// The one effect that checks its clip first: without one, the call does nothing.
void SoundManager::PlayCoinSound() {
  if (CoinSound.Exists()) PlayClip(CoinSound);
}

void SoundManager::PlayEnemyBombSound() {
  engine::AudioSource& source = *enemyBombaudio;
  // Many enemy bombs close together give one explosion sound.
  if (source.IsPlaying()) return;
  // Play takes no clip argument, so the clip must be set first; this replaces any clip the source
  // had.
  source.clip = BombExplosion;
  source.Play();
}

// PlayClip is not registered; the operations here all take no arguments. Registered names are
// separate strings, so renaming a member leaves them unchanged.
void SoundManager::Register(engine::TypeRegistry& r) {
  // The two sources are looked up at creation; registered so a missing one is named in the log.
  r.Register<SoundManager>(kTypeName)
      .Field("_audio", &SoundManager::_audio)
      .Field("enemyBombaudio", &SoundManager::enemyBombaudio)
      .Field("BigExplosion", &SoundManager::BigExplosion)
      .Field("BombExplosion", &SoundManager::BombExplosion)
      .Field("enemydeath", &SoundManager::enemydeath)
      .Field("PlayerDeath", &SoundManager::PlayerDeath)
      .Field("PlayerHurt", &SoundManager::PlayerHurt)
      .Field("EnemyHurt", &SoundManager::EnemyHurt)
      .Field("ThrowSound", &SoundManager::ThrowSound)
      .Field("LevelClear", &SoundManager::LevelClear)
      .Field("LevelFailed", &SoundManager::LevelFailed)
      .Field("ButtonSound", &SoundManager::ButtonSound)
      .Field("CoinSound", &SoundManager::CoinSound)
      .Operation("PlayBigExplosionSound", &SoundManager::PlayBigExplosionSound)
      .Operation("PlayBombSound", &SoundManager::PlayBombSound)
      .Operation("PlayEnemyBombSound", &SoundManager::PlayEnemyBombSound)
      .Operation("EnemyDiedSound", &SoundManager::EnemyDiedSound)
      .Operation("PlayPlayerDeath", &SoundManager::PlayPlayerDeath)
      .Operation("PlayPlayerHurt", &SoundManager::PlayPlayerHurt)
      .Operation("PlayEnemyHurtSound", &SoundManager::PlayEnemyHurtSound)
      .Operation("PlayThrowSound", &SoundManager::PlayThrowSound)
      .Operation("PlayLevelClear", &SoundManager::PlayLevelClear)
      .Operation("PlayLevelFailed", &SoundManager::PlayLevelFailed)
      .Operation("PlayButtonSound", &SoundManager::PlayButtonSound)
      .Operation("PlayCoinSound", &SoundManager::PlayCoinSound)
      .Operation("CheckMusic", &SoundManager::CheckMusic);
}

}  // namespace game
