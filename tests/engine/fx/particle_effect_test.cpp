// Particle effects: play, stop, clear, play when enabled, loops, simulation, camera shake, hostile content.
#include "engine/fx/particle_effect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/camera/camera_system.h"
#include "engine/core/world.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

using testing::SceneRunner;

// Builds a scene with one effect at /Fx. The fields are pasted in as raw JSON members without a
// leading or trailing comma; the comma before them is added only when there are some, since an
// empty member would not parse. With active false a test can reach the component before its first
// activation.
std::string EffectScene(const std::string& fields, bool active = true) {
  return R"({"objects": [{"name": "Fx", "active": )" + std::string(active ? "true" : "false") +
         R"(, "components": [{"type": "ParticleEffect")" + (fields.empty() ? "" : ", " + fields) + "}]}]}";
}

TEST(ParticleEffect, ClearRemovesEveryLiveParticleAtOnce) {
  SceneRunner run(EffectScene(R"("loop": true, "rateOverTime": 100, "lifetime": [2, 2])"));
  run.AdvanceSeconds(0.5);
  auto* fx = run.Get<ParticleEffect>("/Fx");
  // At 100 a second, about 50 have been emitted after 0.5 s, and with a lifetime of 2 s none has
  // died yet. The bound of 30 leaves room for frame timing.
  ASSERT_GT(fx->ParticleCount(), 30);
  fx->Clear();
  EXPECT_EQ(fx->ParticleCount(), 0);
  EXPECT_TRUE(fx->IsEmitting());  // clearing does not stop a playing effect
  fx->Stop();
  fx->Clear();
  // Stopped before clearing, so these frames have nothing left to emit and the count stays at
  // zero.
  run.Frames(2);
  EXPECT_EQ(fx->ParticleCount(), 0);
  EXPECT_FALSE(fx->IsPlaying());
}

TEST(ParticleEffect, PlayWhenEnabledStartsOnEveryActivation) {
  for (bool playOnEnable : {true, false}) {
    SCOPED_TRACE(playOnEnable ? "play when enabled" : "played by hand");
    SceneRunner run(EffectScene(std::string(R"("bursts": [{"time": 0, "count": 8}], "playOnEnable": )") +
                                    (playOnEnable ? "true" : "false"),
                                false));
    auto* fx = run.Find("/Fx")->GetComponent<ParticleEffect>();
    // While the object is inactive neither setting may start the effect, whatever playOnEnable
    // says.
    run.Frames(2);
    EXPECT_FALSE(fx->IsPlaying());
    run.Find("/Fx")->SetActive(true);
    run.Frames(1);
    EXPECT_EQ(fx->ParticleCount(), playOnEnable ? 8 : 0);
    // Deactivation stops and clears; the next activation plays afresh (a pooled effect).
    run.Find("/Fx")->SetActive(false);
    // Checked with no frame in between: deactivation itself empties the effect.
    EXPECT_EQ(fx->ParticleCount(), 0);
    run.Find("/Fx")->SetActive(true);
    run.Frames(1);
    // EmittedCount runs on across activations and is not reset by clearing: two bursts of 8 make
    // 16, although only the second 8 can be alive.
    EXPECT_EQ(fx->EmittedCount(), playOnEnable ? 16u : 0u);
  }
}

// A cycle of 0.5 s with a burst of 5 at its start, watched for 2.1 s.
TEST(ParticleEffect, ALoopKeepsEmittingAndAOneShotEnds) {
  struct Case {
    bool loop;
    unsigned emitted;  // bursts fired: one per cycle started
    bool playing;
  } cases[] = {{true, 25, true}, {false, 5, false}};
  // Looping cycles start at 0, 0.5, 1.0, 1.5 and 2.0 s, so five bursts of 5 give 25. The one shot
  // fires its single burst of 5, and its cycle and its 0.2 s particles are long over by 2.1 s.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop ? "loop" : "one shot");
    SceneRunner run(EffectScene(
        std::string(
            R"("duration": 0.5, "lifetime": [0.2, 0.2], "bursts": [{"time": 0, "count": 5}], "loop": )") +
        (c.loop ? "true" : "false")));
    run.AdvanceSeconds(2.1);
    auto* fx = run.Get<ParticleEffect>("/Fx");
    EXPECT_EQ(fx->EmittedCount(), c.emitted);
    EXPECT_EQ(fx->IsPlaying(), c.playing);
  }
}

TEST(ParticleEffect, ParticlesFlyWithSpeedAndGravityAndChangeOverTheirLife) {
  SceneRunner run(EffectScene(R"("bursts": [{"time": 0, "count": 1}], "spread": 0, "speed": [10, 10],
      "gravity": -10, "lifetime": [1, 1], "startSize": [2, 2], "endSizeFactor": 0,
      "startColor": [1, 0, 0, 1], "endColor": [0, 0, 1, 0])"));
  run.AdvanceSeconds(0.5);
  auto* fx = run.Get<ParticleEffect>("/Fx");
  ASSERT_EQ(fx->ParticleCount(), 1);
  const Particle& p = fx->Particles()[0];
  // The expected values use the particle's own age and not the 0.5 s advanced, since it is born
  // within a frame and the two can differ slightly.
  const float t = p.age;
  // At an age of 0.5 this is 5 - 1.25 = 3.75. The wide tolerance allows for motion summed frame by
  // frame instead of the exact curve.
  EXPECT_NEAR(p.position.y, 10 * t - 5 * t * t, 0.1f);  // a negative gravity pulls down, as the world's does
  EXPECT_NEAR(p.position.x, 0, 1e-4f);
  // The size runs linearly from 2 down to 2 times the end factor of 0, so it is 1 at half life;
  // red fades out and blue comes in at the same rate.
  EXPECT_NEAR(p.size, 2 * (1 - t), 1e-3f);
  EXPECT_NEAR(p.color.r, 1 - t, 1e-3f);
  EXPECT_NEAR(p.color.b, t, 1e-3f);
  // Brings the total to 1.1 s, past the 1 s lifetime.
  run.AdvanceSeconds(0.6);
  EXPECT_EQ(fx->ParticleCount(), 0);
}

TEST(ParticleEffect, LocalParticlesMoveWithTheEmitterAndWorldOnesStay) {
  for (const char* space : {"World", "Local"}) {
    SCOPED_TRACE(space);
    SceneRunner run(EffectScene(
        std::string(
            R"("bursts": [{"time": 0, "count": 1}], "speed": [0, 0], "lifetime": [5, 5], "simulationSpace": ")") +
        space + "\""));
    // The particle has to be born at the origin before the emitter moves; otherwise both spaces
    // would give the same x.
    run.Frames(1);
    run.Find("/Fx")->GetTransform().SetPosition({4, 0, 0});
    run.Frames(1);
    auto* fx = run.Get<ParticleEffect>("/Fx");
    ASSERT_EQ(fx->ParticleCount(), 1);
    // With a speed of zero, any shift in x comes from the emitter: the local particle is carried
    // along to 4, the world one stays at 0.
    EXPECT_FLOAT_EQ(fx->WorldPosition(fx->Particles()[0]).x, std::string(space) == "Local" ? 4.0f : 0.0f);
  }
}

TEST(ParticleEffect, CameraShakeOnlyWhenSwitchedOn) {
  for (bool shake : {false, true}) {
    SCOPED_TRACE(shake ? "shake on" : "shake off");
    // The brain and the virtual camera are there so that a shake has a view to act on; the effect
    // starts inactive so that the flag can be set before it plays.
    SceneRunner run(R"({"objects": [
      {"name": "Main", "components": [{"type": "CameraBrain"}]},
      {"name": "Cam", "components": [{"type": "VirtualCamera"}]},
      {"name": "Fx", "active": false, "components": [{"type": "ParticleEffect", "bursts": [{"time": 0, "count": 3}]}]}
    ]})");
    run.Frames(1);
    // As a bomb's blast does: switch the shake, then activate the pooled effect.
    run.Find("/Fx")->GetComponent<ParticleEffect>()->cameraShake = shake;
    run.Find("/Fx")->SetActive(true);
    CameraSystem& cameras = run.GetWorld().System<CameraSystem>();
    // Read before the next frame runs, so the shake has to be added during the activation itself,
    // not by a later update.
    EXPECT_EQ(cameras.ActiveShakeCount(), shake ? 1 : 0);
    run.Frames(1);
    EXPECT_EQ(cameras.ShakeOffset() != Vec3(0), shake);
  }
}

TEST(ParticleEffect, HostileNumbersNeitherHangNorOverflow) {
  // Nearly every number is out of range in its own way: a looping cycle of no length, negative
  // counts and times, reversed ranges of huge size, and a direction that cannot be normalised.
  SceneRunner run(
      EffectScene(R"("loop": true, "duration": 0, "rateOverTime": 1e30, "maxParticles": 2000000000,
      "lifetime": [-1, 1e30], "speed": [-1e30, 1e30], "spread": -90, "startSize": [-3, 1e38], "endSizeFactor": -2,
      "direction": [0, 0, 0], "emitterRadius": -1, "gravity": 1e38,
      "bursts": [{"time": -1, "count": -5}, {"time": 0, "count": 2000000000}])"));
  run.Frames(10);
  auto* fx = run.Get<ParticleEffect>("/Fx");
  // The scene asks for two billion particles; the built-in limit holds over the value from the
  // content.
  EXPECT_LE(fx->ParticleCount(), ParticleEffect::kMaxParticlesLimit);
  // Such numbers are absorbed without an error in the log.
  EXPECT_EQ(run.ErrorCount(), 0);
}

}  // namespace
}  // namespace engine
