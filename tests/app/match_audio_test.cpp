// 40 s of a bot match's sound, rendered through the game's own mix bus (the code the sound card's callback
// runs): explosions stacking over the music never reach full scale.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/bot.h"
#include "engine/audio/audio_system.h"
#include "engine/audio/mix_bus.h"
#include "engine/core/world.h"
#include "tests/game/game_runner.h"

namespace app {
namespace {

TEST(MatchAudio, FortySecondsOfABotMatchNeverClip) {
  game::testing::GameRunner run("{\"objects\": []}", 10);
  engine::World& world = run.GetWorld();
  auto owned = std::make_unique<engine::MixBus>(engine::AudioClip::kSampleRate);
  engine::MixBus& bus = *owned;
  world.System<engine::AudioSystem>().SetBackend(std::move(owned));
  ASSERT_TRUE(run.LoadLevel("Platforms", 0));
  Bot bot(world);

  constexpr int kFramesPerFrame = engine::AudioClip::kSampleRate / 60;  // 735: one headless frame of sound
  std::vector<std::int16_t> buffer(static_cast<std::size_t>(kFramesPerFrame) * 2);
  long long samples = 0, clipped = 0;
  int mostVoices = 0;
  for (int frame = 0; frame < 40 * 60; ++frame) {
    bot.BeforeFrame();
    run.Frames(1);
    mostVoices = std::max(mostVoices, bus.PlayingCount());
    bus.Render(buffer.data(), kFramesPerFrame, 2);
    for (const std::int16_t s : buffer) {
      ++samples;
      clipped += std::abs(static_cast<int>(s)) >= 32767;
    }
  }
  std::printf(
      "figure match_audio_clipped_samples %lld of %lld (loudest sum %.2f of full scale, %d voices at most, "
      "%d throws)\n",
      clipped, samples, bus.LoudestBeforeLimiter(), mostVoices, bot.Throws());
  EXPECT_GT(bot.Throws(), 3) << "the match made its noise";
  EXPECT_EQ(clipped, 0);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

}  // namespace
}  // namespace app
