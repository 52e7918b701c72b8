// Audio sources on the silent backend: one-shots overlap, the assigned clip plays for exactly its length,
// volume 0 plays silently and is still recorded, and a source that goes away takes its sounds with it.
#include "engine/audio/audio_source.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/audio/silent_audio_backend.h"
#include "engine/scene/content.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

constexpr double kBeepLength = 0.5;  // s

// Keeps a copy of every play it is told about, in call order, so a test can check the plays after
// the calls have returned.
class Recorder : public AudioObserver {
 public:
  void OnSoundPlayed(const SoundPlay& play) override { plays.push_back(play); }
  std::vector<SoundPlay> plays;
};

class AudioSourceTest : public ::testing::Test {
 protected:
  // Runs before each test, so both clips are in the shared Content before a scene looks them up by
  // name. A clip's length is its sample count over the sample rate, so 0.5 s gets half of
  // kSampleRate samples.
  void SetUp() override {
    // Test clips of exact lengths, found by name like content's.
    for (auto [name, seconds] : {std::pair{"TestBeep", kBeepLength}, std::pair{"TestBlip", 0.1}}) {
      Content::Default().AddAsset<AudioClip>(
          name,
          std::make_shared<const AudioClip>(
              name, std::vector<float>(static_cast<std::size_t>(seconds * AudioClip::kSampleRate), 0.5f)));
    }
  }
  // The lookup result is taken without a check, so pass only names that SetUp added.
  static std::shared_ptr<const AudioClip> Clip(const char* name) {
    return Content::Default().FindAsset<AudioClip>(name).Take();
  }
  // Dereferences the system's silent backend without a check, so the world must be running on one
  // when this is called.
  static SilentAudioBackend& Silent(testing::SceneRunner& run) {
    return *run.GetWorld().System<AudioSystem>().Silent();
  }
};

TEST_F(AudioSourceTest, OneShotsOverlapAndLeaveIsPlayingToTheAssignedClip) {
  // playOnAwake is off so that the voice count starts at zero and only the calls below add to it.
  testing::SceneRunner run(R"({"objects": [{"name": "Sfx", "components": [
      {"type": "AudioSource", "clip": "TestBeep", "playOnAwake": false}]}]})");
  auto* source = run.Get<AudioSource>("/Sfx");
  source->PlayOneShot(Clip("TestBeep"));
  source->PlayOneShot(Clip("TestBeep"));
  // One frame is far shorter than the 0.5 s beep, so both beeps still sound when the blip joins
  // them: 2 + 1 = 3.
  run.Frames(1);
  source->PlayOneShot(Clip("TestBlip"), 0.5f);
  EXPECT_EQ(Silent(run).PlayingCount(), 3) << "every one-shot sounds, none cuts another";
  EXPECT_FALSE(source->IsPlaying()) << "one-shots are not the assigned clip";

  source->Play();
  EXPECT_TRUE(source->IsPlaying());
  // No frame has run since the first blip, so that one still counts: three one-shots, the assigned
  // clip and this blip make 5.
  source->PlayOneShot(Clip("TestBlip"));
  EXPECT_EQ(Silent(run).PlayingCount(), 5);
  source->Stop();
  EXPECT_FALSE(source->IsPlaying());
  EXPECT_EQ(Silent(run).PlayingCount(), 4) << "Stop ends the assigned clip only";
}

// Each case builds its own scene, so the clip starts at time zero. The 0.02 s margins around the
// end are slightly more than one 1/60 s frame, which keeps the checks off the exact instant where
// the clip stops.
TEST_F(AudioSourceTest, IsPlayingFollowsTheClipLength) {
  struct Case {
    const char* what;
    bool loop;
    double at;  // s after the play
    bool playing;
  } cases[] = {
      {"just started", false, 0.0, true},
      {"a frame before the end", false, kBeepLength - 0.02, true},
      {"right after the end", false, kBeepLength + 0.02, false},
      {"a looping clip plays on", true, 3 * kBeepLength, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::SceneRunner run(std::string(R"({"objects": [{"name": "Music", "components": [
        {"type": "AudioSource", "clip": "TestBeep", "loop": )") +
                             (c.loop ? "true" : "false") + "}]}]}");
    auto* source = run.Get<AudioSource>("/Music");  // play on awake: started at creation
    // The case at 0 runs no frame at all, so it checks that the source already plays once the
    // scene is loaded.
    if (c.at > 0) run.AdvanceSeconds(c.at);
    EXPECT_EQ(source->IsPlaying(), c.playing);
  }
}

TEST_F(AudioSourceTest, RestartingTheAssignedClipRunsItsFullLengthAgain) {
  testing::SceneRunner run(R"({"objects": [{"name": "S", "components": [
      {"type": "AudioSource", "clip": "TestBeep"}]}]})");
  auto* source = run.Get<AudioSource>("/S");
  // Stops 0.1 s short of the clip's end. Had Play not restarted it, the clip would be over at 0.5
  // s and the check at 0.8 s would find nothing playing.
  run.AdvanceSeconds(0.4);
  source->Play();
  run.AdvanceSeconds(0.4);  // 0.8 s after the first play, 0.4 s after the second
  EXPECT_TRUE(source->IsPlaying());
  EXPECT_EQ(Silent(run).PlayingCount(), 1) << "a restart replaces the assigned clip's voice";
}

TEST_F(AudioSourceTest, VolumeZeroPlaysSilentlyAndIsStillRecorded) {
  testing::SceneRunner run(R"({"objects": [{"name": "Manager", "components": [
      {"type": "AudioSource", "clip": "TestBeep", "playOnAwake": false, "volume": 0}]}]})");
  Recorder recorder;
  // The observer is registered by address, and recorder is destroyed before run because it was
  // declared later. It therefore has to be removed before the test ends.
  run.GetWorld().System<AudioSystem>().AddObserver(&recorder);
  auto* source = run.Get<AudioSource>("/Manager");
  source->PlayOneShot(Clip("TestBlip"));
  source->Play();
  run.GetWorld().System<AudioSystem>().RemoveObserver(&recorder);

  // An assertion, not an expectation, because the lines below index both entries. They are in call
  // order: the one-shot first, then the assigned clip.
  ASSERT_EQ(recorder.plays.size(), 2u);
  EXPECT_EQ(recorder.plays[0].clip, "TestBlip");
  EXPECT_EQ(recorder.plays[0].sourcePath, "/Manager");
  EXPECT_EQ(recorder.plays[0].source, source->Id());
  EXPECT_STREQ(PlayHowName(recorder.plays[0].how), "oneshot");
  EXPECT_STREQ(PlayHowName(recorder.plays[1].how), "play");
  for (const SoundPlay& p : recorder.plays) EXPECT_EQ(p.volume, 0.0f);
  EXPECT_TRUE(source->IsPlaying()) << "silent, but it plays and keeps time";
  // The backend keeps a voice for each silent play too, so time can run for it. Entry 1 is the
  // assigned clip, started second.
  ASSERT_EQ(Silent(run).History().size(), 2u);
  EXPECT_EQ(Silent(run).History()[1].startVolume, 0.0f);
}

TEST_F(AudioSourceTest, VolumeChangesReachSoundsAlreadyPlaying) {
  // The music keeper mutes by writing the volume field while the music plays.
  testing::SceneRunner run(R"({"objects": [{"name": "Music", "components": [
      {"type": "AudioSource", "clip": "TestBeep", "loop": true}]}]})");
  auto* source = run.Get<AudioSource>("/Music");
  // History entry 0 is the loop started on awake, entry 1 this one-shot with a scale of 0.5.
  source->PlayOneShot(Clip("TestBeep"), 0.5f);
  // Writing the field directly tells nobody, so the sounds are checked after a frame has run.
  // SetVolume below is checked at once, without a frame in between.
  source->volume = 0;
  run.Frames(1);
  EXPECT_EQ(Silent(run).History()[0].volume, 0.0f);
  EXPECT_EQ(Silent(run).History()[1].volume, 0.0f);
  source->SetVolume(0.8f);
  // The source volume multiplies each voice's own scale: 0.8 * 1 = 0.8 for the loop and 0.8 * 0.5
  // = 0.4 for the one-shot. The earlier mute must not have overwritten that scale.
  EXPECT_FLOAT_EQ(Silent(run).History()[0].volume, 0.8f);
  EXPECT_FLOAT_EQ(Silent(run).History()[1].volume, 0.4f) << "a one-shot keeps its scale";
}

TEST_F(AudioSourceTest, ASourceThatGoesAwayEndsItsSoundsAndAnInactiveOneDoesNotPlay) {
  testing::SceneRunner run(R"({"objects": [
      {"name": "A", "components": [{"type": "AudioSource", "clip": "TestBeep", "loop": true}]},
      {"name": "B", "components": [{"type": "AudioSource", "clip": "TestBeep", "loop": true}]}]})");
  auto* a = run.Get<AudioSource>("/A");
  a->PlayOneShot(Clip("TestBeep"));
  EXPECT_EQ(Silent(run).PlayingCount(), 3);
  // Deactivation ends A's loop and its one-shot at once, with no frame needed: 3 - 2 leaves B's
  // loop.
  run.Find("/A")->SetActive(false);
  EXPECT_EQ(Silent(run).PlayingCount(), 1);
  a->Play();
  a->PlayOneShot(Clip("TestBeep"));
  EXPECT_EQ(Silent(run).PlayingCount(), 1);
  // The fragment is cut after the P so that it matches the warnings of both Play and PlayOneShot.
  EXPECT_EQ(run.Log().Count(LogLevel::Warning, "AudioSource.P"), 2) << run.Log().Dump();

  // The count is read after a frame, so the object's removal has time to take effect.
  run.GetWorld().Destroy(run.Find("/B"));
  run.Frames(1);
  EXPECT_EQ(Silent(run).PlayingCount(), 0);
}

TEST_F(AudioSourceTest, AMissingClipLeavesTheFieldEmptyAndPlayWarns) {
  testing::SceneRunner run(R"({"objects": [{"name": "S", "components": [
      {"type": "AudioSource", "clip": "NoSuchSound"}]}]})");
  // A clip that cannot be found is an error at load, but the component is still created and
  // usable.
  EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "NoSuchSound")) << run.Log().Dump();
  auto* source = run.Get<AudioSource>("/S");
  source->Play();
  source->PlayOneShot(std::shared_ptr<const AudioClip>{});
  // One warning for the empty field and one for the null one-shot. The exact count also shows that
  // starting on awake without a clip adds none.
  EXPECT_EQ(run.Log().Count(LogLevel::Warning, "no clip"), 2);
  EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, ReplacingTheBackendForgetsTheOldVoices) {
  // The platform installs its device backend; voice numbers of the new one start again and must not be
  // confused.
  testing::SceneRunner run(R"({"objects": [
      {"name": "Old", "components": [{"type": "AudioSource", "clip": "TestBeep", "loop": true}]},
      {"name": "New", "components": [{"type": "AudioSource", "clip": "TestBeep", "playOnAwake": false}]}]})");
  World& world = run.GetWorld();
  // The new backend reads its time from the world through a reference, so it must not be used
  // after the world is gone. Old's loop was started on the backend replaced here.
  world.System<AudioSystem>().SetBackend(
      std::make_unique<SilentAudioBackend>([&world] { return world.UnscaledTime(); }));
  auto* old = run.Get<AudioSource>("/Old");
  auto* fresh = run.Get<AudioSource>("/New");
  EXPECT_FALSE(old->IsPlaying());
  // This is the first voice of the new backend, so it may get the number Old's voice had. If Old
  // still held that number, its Stop would silence New.
  fresh->Play();
  old->Stop();
  EXPECT_FALSE(old->IsPlaying());
  EXPECT_TRUE(fresh->IsPlaying());
}

}  // namespace
}  // namespace engine
