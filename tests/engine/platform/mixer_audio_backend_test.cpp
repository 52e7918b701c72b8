// The SDL_mixer backend on SDL's dummy audio driver (no sound card needed): it mixes in real time, silently.
// Built only where the build has SDL (not with BLASTYARD_HEADLESS_ONLY).
#ifdef BLASTYARD_HAS_SDL
#include "engine/platform/mixer_audio_backend.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace engine {
namespace {

// Plays generated clips through MixerAudioBackend and follows its voices from start to natural
// end, stop or refusal. Tone makes a clip of constant level whose length in seconds decides the
// timing: short ones end or loop within a test, 3 s ones outlast it. MixerTest opens a backend for
// each test, and WaitFor polls where the end of a clip must be awaited.
std::shared_ptr<const AudioClip> Tone(const char* name, double seconds) {
  std::vector<float> samples(static_cast<std::size_t>(seconds * AudioClip::kSampleRate), 0.25f);
  return std::make_shared<const AudioClip>(name, std::move(samples));
}

/// Waits (a few seconds at most) until `done` holds; the device plays in real time.
template <class F>
bool WaitFor(F done) {
  // A steady clock, so a change of the system time cannot cut the wait short or stretch it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class MixerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Must come before Open, since SDL picks its audio driver from this variable when audio is
    // initialised.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    backend_ = MixerAudioBackend::Open();
    // A skip in SetUp keeps gtest from running the test body, so the tests use backend_ without a
    // null check.
    if (backend_ == nullptr) GTEST_SKIP() << "SDL_mixer cannot open even the dummy driver";
  }
  std::unique_ptr<MixerAudioBackend> backend_;
};

TEST_F(MixerTest, OneShotsOverlapAndEndWithTheirClip) {
  const auto shortClip = Tone("Short", 0.05), longClip = Tone("Long", 3.0);
  const VoiceId a = backend_->Start(shortClip, 1.0f, false);
  const VoiceId b = backend_->Start(longClip, 0.5f, false);
  const VoiceId c = backend_->Start(longClip, 0.0f, false);  // silent, yet playing
  ASSERT_NE(a, 0u);
  ASSERT_NE(b, 0u);
  EXPECT_NE(a, b);
  EXPECT_EQ(backend_->PlayingCount(), 3);
  EXPECT_TRUE(WaitFor([&] { return !backend_->IsPlaying(a); })) << "the short clip ends by itself";
  EXPECT_TRUE(backend_->IsPlaying(b));
  backend_->Stop(c);
  EXPECT_FALSE(backend_->IsPlaying(c));
  // After this, only b is left: a ran out and c was stopped, though both had counted towards the 3
  // above.
  backend_->Update();
  EXPECT_EQ(backend_->PlayingCount(), 1);
}

TEST_F(MixerTest, LoopingVoicePlaysPastItsClipUntilStoppedAndUnknownVoicesAreIgnored) {
  // The test keeps no reference to this clip, so playback relies on what the backend holds. At 20
  // ms a pass, the 150 ms sleep covers about seven loops.
  const VoiceId music = backend_->Start(Tone("Music", 0.02), 0.7f, true);
  ASSERT_NE(music, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  backend_->Update();
  EXPECT_TRUE(backend_->IsPlaying(music));
  backend_->SetVolume(music, 2.0f);  // clamped, not refused
  backend_->Stop(music);
  EXPECT_FALSE(backend_->IsPlaying(music));
  // 0 is also what Start returns when it starts nothing, so callers may pass a failed start's id
  // on without checking it.
  for (const VoiceId unknown : {VoiceId{0}, VoiceId{999}}) {
    backend_->Stop(unknown);
    backend_->SetVolume(unknown, 1);
    EXPECT_FALSE(backend_->IsPlaying(unknown));
  }
  EXPECT_EQ(backend_->Start(nullptr, 1, false), 0u);
}

TEST_F(MixerTest, MoreVoicesThanChannelsAreRefusedNotQueued) {
  const auto clip = Tone("Long", 3.0);
  int started = 0;
  // The clips last 3 s so that none ends during the loop and frees a channel for a later start.
  for (int i = 0; i < MixBus::kMaxVoices + 5; ++i) started += backend_->Start(clip, 1, false) != 0;
  EXPECT_EQ(started, MixBus::kMaxVoices);
}

}  // namespace
}  // namespace engine

#endif  // BLASTYARD_HAS_SDL
