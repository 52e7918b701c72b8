/*
 * Drives the sound manager in small scenes and checks what reaches the audio system. A recorder
 * attached to the world notes the plays with their clip, volume, source and manner, and the tests
 * compare these notes with the calls they made. Scenes are built from JSON text, and the manager
 * is reached by path or through its static handle. Stored settings must be in place before the
 * scene loads, or be applied with CheckMusic after a change.
 */
#include "game/audio/sound_manager.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/audio/silent_audio_backend.h"
#include "engine/core/type_registry.h"
#include "game/base/saved_keys.h"
#include "tests/game/game_runner.h"
#include "tests/game/play_recorder.h"

namespace game {
namespace {

// Each clip field carries the name of its own clip, so a method that plays the wrong field shows
// up as a wrong clip name. With playOnAwake off, the source adds no play of its own to the
// recorder.
constexpr const char* kSoundScene = R"({"objects": [{"name": "Sound", "components": [
  {"type": "AudioSource", "playOnAwake": false},
  {"type": "SoundManager", "BigExplosion": "BigExplosion", "BombExplosion": "BombExplosion",
   "enemydeath": "enemydeath", "PlayerDeath": "PlayerDeath", "PlayerHurt": "PlayerHurt", "EnemyHurt": "EnemyHurt",
   "ThrowSound": "ThrowSound", "LevelClear": "LevelClear", "LevelFailed": "LevelFailed",
   "ButtonSound": "ButtonSound"}]}]})";

// The operations are called by their registered names, so a missing or misspelled registration
// fails here as well as a wrong clip.
TEST(Sounds, EveryEffectPlaysItsClipOnceAsAOneShot) {
  const struct {
    const char* operation;
    const char* clip;
  } cases[] = {
      {"PlayBigExplosionSound", "BigExplosion"}, {"PlayBombSound", "BombExplosion"},
      {"EnemyDiedSound", "enemydeath"},          {"PlayPlayerDeath", "PlayerDeath"},
      {"PlayPlayerHurt", "PlayerHurt"},          {"PlayEnemyHurtSound", "EnemyHurt"},
      {"PlayThrowSound", "ThrowSound"},          {"PlayLevelClear", "LevelClear"},
      {"PlayLevelFailed", "LevelFailed"},        {"PlayButtonSound", "ButtonSound"},
  };
  testing::GameRunner run(kSoundScene);
  testing::PlayRecorder sounds(run.GetWorld());
  run.Frames(1);
  auto* manager = run.Get<SoundManager>("/Sound");
  ASSERT_EQ(SoundManager::soundManager.Get(), manager);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.operation);
    // The recorder gathers plays over the whole run, so it is emptied for each case to let indices
    // 0 and 1 mean this case's two calls.
    sounds.plays.clear();
    // Twice at once: effects overlap.
    ASSERT_TRUE(engine::CallOperation(*manager, c.operation));
    ASSERT_TRUE(engine::CallOperation(*manager, c.operation));
    ASSERT_EQ(sounds.plays.size(), 2u);
    EXPECT_EQ(sounds.plays[0].clip, c.clip);
    EXPECT_EQ(sounds.plays[1].clip, c.clip);
    EXPECT_EQ(sounds.plays[0].how, engine::PlayHow::OneShot);
    EXPECT_EQ(sounds.plays[0].sourcePath, "/Sound");
  }
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

// With a 1 s clip the enemy requests come at 0, 0.5 and 1.5 s: the first plays, the second is
// dropped and the third plays again. The player's bomb at 0.5 s brings the count to 3.
TEST(Sounds, EnemyBombExplosionsDoNotOverlap) {
  testing::GameRunner run(kSoundScene);
  testing::PlayRecorder sounds(run.GetWorld());
  run.Frames(1);
  SoundManager* manager = SoundManager::soundManager.Get();
  const double length = manager->BombExplosion->Length();
  // Guards the timing below: with a very short clip, half its length could vanish in the rounding
  // to whole frames and the second request might no longer fall inside the first.
  ASSERT_GT(length, 0.2);

  manager->PlayEnemyBombSound();
  run.AdvanceSeconds(length / 2);
  manager->PlayEnemyBombSound();  // within the first one's length: dropped, not queued
  manager->PlayBombSound();       // the player's bombs sound alongside
  // Three requests but two plays: a dropped request leaves no entry.
  EXPECT_EQ(sounds.Count("BombExplosion"), 2);
  // The manner of play tells which requests got through: enemy bombs use Play, the player's bomb a
  // one-shot.
  ASSERT_EQ(sounds.plays[0].how, engine::PlayHow::Play);
  EXPECT_EQ(sounds.plays[1].how, engine::PlayHow::OneShot);

  // This ends one and a half clip lengths after the first play, so a queued second request would
  // have started by now and raised the count.
  run.AdvanceSeconds(length);
  EXPECT_EQ(sounds.Count("BombExplosion"), 2);  // nothing was queued
  manager->PlayEnemyBombSound();                // the first one is over
  EXPECT_EQ(sounds.Count("BombExplosion"), 3);
}

TEST(Sounds, OnlyAStoredOneMutesEffectsAndMusic) {
  struct MuteCase {
    const char* what;
    std::optional<int> soundOff, bgMusicOff;  ///< none: absent
    float effects, music;                     ///< volumes heard
  };
  // Only a stored 1 mutes; an absent key, 0, 2 and -1 all leave the volume at 1. The two keys are
  // set apart in the second and third case to show that neither affects the other's volume.
  const MuteCase cases[] = {
      {"fresh install: both on", std::nullopt, std::nullopt, 1, 1},
      {"sound off: the music follows only its own key", 1, 0, 0, 1},
      {"music off", 0, 1, 1, 0},
      {"2 is not 1", 2, 2, 1, 1},
      {"-1 is not 1", -1, -1, 1, 1},
  };
  for (const MuteCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The runner starts without this scene, so that the keys can be written before the manager and
    // the music are loaded and meet them.
    testing::GameRunner run;
    if (c.soundOff) saved_keys::SoundOff().Write(*c.soundOff);
    if (c.bgMusicOff) saved_keys::BgMusicOff().Write(*c.bgMusicOff);
    testing::PlayRecorder sounds(run.GetWorld());
    ASSERT_TRUE(run.GetWorld()
                    .LoadSceneText(R"({"objects": [
      {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
        {"type": "SoundManager", "ButtonSound": "ButtonSound", "BombExplosion": "BombExplosion"}]},
      {"name": "Music", "components": [{"type": "AudioSource", "clip": "Music", "loop": true},
        {"type": "BGMusic"}]}]})")
                    .Ok());
    run.Frames(1);
    SoundManager* manager = SoundManager::soundManager.Get();
    manager->PlayButtonSound();
    manager->PlayEnemyBombSound();
    const auto& voices = run.GetWorld().System<engine::AudioSystem>().Silent()->History();
    ASSERT_FALSE(voices.empty());
    // The music starts with the scene, ahead of both effects, so it is the oldest voice. The check
    // on the clip keeps the volume comparison below from reading an effect by mistake.
    EXPECT_EQ(voices.front().clip, "Music");
    EXPECT_EQ(voices.front().volume, c.music);
    EXPECT_EQ(sounds.First("ButtonSound")->volume, c.effects);    // muted effects are still played
    EXPECT_EQ(sounds.First("BombExplosion")->volume, c.effects);  // the enemy-bomb source too
  }
}

TEST(Sounds, ToggledSettingsApplyAtOnce) {
  testing::GameRunner run(kSoundScene);
  testing::PlayRecorder sounds(run.GetWorld());
  run.Frames(1);
  SoundManager* manager = SoundManager::soundManager.Get();
  // As the settings toggle does it: write the key, apply it, then click.
  saved_keys::SoundOff().Write(1);
  // Despite its name, the call matters to effects here: it stands between writing SoundOff and the
  // click, so that the click already uses the new volume.
  manager->CheckMusic();
  manager->PlayButtonSound();
  saved_keys::SoundOff().Write(0);
  manager->CheckMusic();
  manager->PlayButtonSound();
  ASSERT_EQ(sounds.plays.size(), 2u);
  EXPECT_EQ(sounds.plays[0].volume, 0);  // turning sound off silences that very click
  EXPECT_EQ(sounds.plays[1].volume, 1);  // turning it on makes that click heard
}

// A has a manager but no AudioSource, and B has both. A still becomes the singleton, so being
// first counts for more than being fully equipped.
TEST(Sounds, FirstLiveManagerIsTheSingletonAndAMissingSourceIsReported) {
  testing::GameRunner run(R"({"objects": [{"name": "A", "components": [{"type": "SoundManager"}]},
    {"name": "B", "components": [{"type": "AudioSource"}, {"type": "SoundManager", "ThrowSound": "ThrowSound"}]}]})");
  // Checked before the first frame, so the singleton must already be claimed while the scene
  // loads.
  EXPECT_EQ(SoundManager::soundManager.Get(), run.Get<SoundManager>("/A"));
  run.Frames(1);  // A's settings have no source to go to: logged, nothing else
  EXPECT_TRUE(run.Log().Contains(engine::LogLevel::Error, "_audio"));
  run.GetWorld().Destroy(run.Find("/A"));
  run.Frames(1);
  // B came with the same scene but is not promoted when A goes; the handle is simply empty.
  EXPECT_FALSE(SoundManager::soundManager.Exists());  // so the next level's manager can take over
}

}  // namespace
}  // namespace game
