/*
 * Loads a level with a looping music object, reloads it twice, and checks through the silent
 * backend's play history that one and the same voice keeps sounding. The static instance names the
 * keeper, whose object is persistent and so outlives each reload, while the copy that came with
 * the reload must be gone two frames later. The helper counts the voices sounding at one moment;
 * the closing walk over the history judges their start and stop times.
 */
#include "game/audio/bg_music.h"

#include <gtest/gtest.h>

#include "engine/audio/audio_system.h"
#include "engine/audio/silent_audio_backend.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

// The history keeps voices that have ended, so each Music entry is also checked with IsPlaying;
// otherwise stopped copies would count.
int MusicVoicesPlaying(engine::World& world) {
  const engine::SilentAudioBackend* backend = world.System<engine::AudioSystem>().Silent();
  int playing = 0;
  for (const auto& v : backend->History()) {
    if (v.clip == "Music" && backend->IsPlaying(v.id)) ++playing;
  }
  return playing;
}

TEST(Music, KeepsPlayingAcrossReloadsWithoutASecondCopy) {
  // Both component orders: the copy a reload brings must not sound even for a frame.
  const char* levels[] = {
      R"({"objects": [{"name": "Level"}, {"name": "Music", "components": [
        {"type": "AudioSource", "clip": "Music", "loop": true}, {"type": "BGMusic"}]}]})",
      R"({"objects": [{"name": "Level"}, {"name": "Music", "components": [
        {"type": "BGMusic"}, {"type": "AudioSource", "clip": "Music", "loop": true}]}]})",
  };
  for (const char* level : levels) {
    SCOPED_TRACE(level);
    testing::GameRunner run(level);
    run.Frames(2);
    BGMusic* keeper = BGMusic::instance.Get();
    ASSERT_NE(keeper, nullptr);
    EXPECT_TRUE(keeper->Object().IsPersistent());
    EXPECT_EQ(MusicVoicesPlaying(run.GetWorld()), 1);

    for (int reload = 0; reload < 2; ++reload) {
      ASSERT_TRUE(run.GetWorld().LoadSceneText(level).Ok());
      // Counted before a frame runs, because a copy that sounded only until the next frame would
      // be missed by the later count.
      EXPECT_EQ(MusicVoicesPlaying(run.GetWorld()), 1);
      run.Frames(2);
      EXPECT_EQ(BGMusic::instance.Get(), keeper);
      EXPECT_EQ(run.GetWorld().FindComponents<BGMusic>(true).size(), 1u);
      EXPECT_EQ(MusicVoicesPlaying(run.GetWorld()), 1);
    }
    // The music never restarted; a copy's source that played on enabling was stopped the same instant.
    bool first = true;
    for (const auto& v : run.GetWorld().System<engine::AudioSystem>().Silent()->History()) {
      if (v.clip != "Music") continue;
      if (first) {
        // The first Music entry belongs to the original load, so an empty stop time means the
        // reloads never interrupted it.
        EXPECT_FALSE(v.stoppedAt.has_value());
      } else {
        ASSERT_TRUE(v.stoppedAt.has_value());
        EXPECT_EQ(*v.stoppedAt, v.start);
      }
      first = false;
    }
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
    run.GetWorld().Destroy(&keeper->Object());  // the next case starts without a keeper
    run.Frames(1);
  }
}

}  // namespace
}  // namespace game
