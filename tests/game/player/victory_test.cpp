/*
 * Checks what happens after `Won()` is called on a player already in play, up to the win pose, the
 * confetti and the end of anything still pending. `SetUp` builds the arena, attaches a sound
 * recorder and starts the match, so each test begins with a live aim and arc. The tests then win
 * from three states: walking, just after a throw, and during a knockback. The pose comes 1 s after
 * the win and the confetti at 1.1 s, so the waits are chosen to land before or after those
 * moments.
 */
#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/camera/virtual_camera.h"
#include "engine/core/world.h"
#include "engine/fx/particle_effect.h"
#include "engine/fx/polyline_renderer.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/joystick.h"
#include "game/combat/object_pooler.h"
#include "game/player/player_movement.h"
#include "tests/game/game_runner.h"
#include "tests/game/play_recorder.h"
#include "tests/game/player/character_scene.h"

namespace game {
namespace {

using engine::Vec3;

// A delayed event is seen on the first frame at or after its due time, so it may show up to this
// much late.
constexpr double kFrame = engine::World::kHeadlessFrameTime;

class Victory : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string scene = testing::CharacterScene();
    // The arena's sound manager with the clip the victory plays, so the play can be heard by name.
    const std::string plain = R"({"type": "SoundManager"})";
    // The search needs the exact text of the node in the scene: if its spacing or fields change
    // there, `find` returns `npos` and `replace` throws `std::out_of_range`.
    scene.replace(scene.find(plain), plain.size(), R"({"type": "SoundManager", "LevelClear": "LevelClear"})");
    run = std::make_unique<testing::CharacterRunner>(scene);
    // The recorder holds a reference to the world's audio system, so it is created after the
    // runner, and before the first frame so that it misses no play.
    sounds = std::make_unique<testing::PlayRecorder>(run->GetWorld());
    run->Frames(1);
    player = run->Get<PlayerMovement>("/Player");
    stick = run->Get<engine::Joystick>("/Joystick");
    player->StartGame();
    run->Frames(2);
  }
  void TearDown() override {
    EXPECT_EQ(run->ErrorCount(), 0) << run->Log().Dump();
    // Its destructor unregisters from the audio system, so it must go while the world still
    // exists.
    sounds.reset();
  }

  // The two bodies tell the states apart: in play the root is dynamic and the hip kinematic, a
  // ragdoll is the reverse, and in the win pose both are kinematic.
  engine::RigidBody* Body(const char* path) const { return run->Get<engine::RigidBody>(path); }
  engine::VirtualCamera* WonCam() const { return run->Get<engine::VirtualCamera>("/WonCam"); }
  engine::Animator* Anim() const { return run->Get<engine::Animator>("/Player"); }
  engine::SceneObject* HandBomb() const { return run->Find("/Player/hand/bomb"); }
  /// The pool copy of "Bomb" that is out, or nullptr.
  engine::SceneObject* FlyingBomb() const {
    for (const auto& copy : *ObjectPooler::instance->Pool("Bomb")) {
      if (copy->ActiveInHierarchy()) return copy.Get();
    }
    return nullptr;
  }

  std::unique_ptr<testing::GameRunner> run;
  std::unique_ptr<testing::PlayRecorder> sounds;
  PlayerMovement* player = nullptr;
  engine::Joystick* stick = nullptr;
};

TEST_F(Victory, InputStopsAtOncePoseSoundAndCameraAtOneSecondConfettiAtOnePointOne) {
  // The stick is never released in this test, so the player standing still later is the effect of
  // the win and not of missing input.
  stick->Hold({1, 0});
  run->PhysicsSteps(3);
  const int arcPoints = run->Get<engine::PolylineRenderer>("/Player")->PointCount();
  // With no arc here, the later comparison against `arcPoints` could pass as 0 == 0.
  ASSERT_GT(arcPoints, 0);
  ASSERT_TRUE(player->GetAimer()->ActiveSelf());

  player->Won();
  const double won = run->GetWorld().Time();
  const Vec3 start = run->Find("/Player")->GetTransform().Position();
  // -1 means not seen yet; if the event never comes, the lower bounds at the end fail.
  double poseAt = -1;
  double confettiAt = -1;
  while (run->GetWorld().Time() < won + 1.3) {
    run->Frames(1);
    const double t = run->GetWorld().Time() - won;
    const Vec3 now = run->Find("/Player")->GetTransform().Position();
    EXPECT_NEAR(now.x, start.x, 1e-3f) << "the held stick moves nothing; t = " << t;
    EXPECT_NEAR(now.z, start.z, 1e-3f) << t;
    // The recorded clip marks the frame of the pose, and everything else the pose changes must
    // already be in place on that same frame.
    if (poseAt < 0 && sounds->Count("LevelClear") > 0) {
      poseAt = t;
      EXPECT_EQ(WonCam()->priority, PlayerMovement::kWonCameraPriority);
      EXPECT_EQ(Anim()->CurrentStateName(), "win");
      EXPECT_EQ(Anim()->GetLayerWeight(PlayerMovement::kPlayLayer), 0);
      EXPECT_FALSE(Anim()->GetBool("Run"));
      EXPECT_FALSE(Anim()->GetBool("Throw"));
      EXPECT_FALSE(run->Find("/Joystick")->ActiveSelf());
      EXPECT_EQ(run->Get<engine::PolylineRenderer>("/Player")->PointCount(), 0);
      EXPECT_FALSE(HandBomb()->ActiveSelf());
      EXPECT_FALSE(run->Find("/HealthBar")->ActiveSelf());
      EXPECT_TRUE(Body("/Player")->IsKinematic());
      EXPECT_TRUE(Body("/Player/hip")->IsKinematic());  // animated, not a ragdoll
      EXPECT_FALSE(player->GameStarted());
      EXPECT_FALSE(player->CanThrow());
      EXPECT_TRUE(WonCam()->follow.Exists());  // the camera freezes only later
    }
    // This has to follow the block above, which sets `poseAt` on the pose frame and so keeps the
    // old state from being expected there.
    if (poseAt < 0) {
      // Until the pose the last drawn arc, the aimer, the stick and the running animation stay as they were.
      EXPECT_EQ(run->Get<engine::PolylineRenderer>("/Player")->PointCount(), arcPoints) << t;
      EXPECT_TRUE(player->GetAimer()->ActiveSelf()) << t;
      EXPECT_TRUE(run->Find("/Joystick")->ActiveSelf()) << t;
      EXPECT_TRUE(Anim()->GetBool("Run")) << t;
      EXPECT_LT(WonCam()->priority, PlayerMovement::kWonCameraPriority) << t;
    }
    if (confettiAt < 0 && run->Get<engine::ParticleEffect>("/Confetti")->IsPlaying()) {
      confettiAt = t;
      EXPECT_FALSE(WonCam()->follow.Exists());
      EXPECT_FALSE(WonCam()->lookAt.Exists());
      const Vec3 confetti = run->Find("/Confetti")->GetTransform().Position();
      EXPECT_NEAR(confetti.x, start.x, 1e-3f);
      EXPECT_NEAR(confetti.y, PlayerMovement::kConfettiHeight, 1e-5f);
      EXPECT_NEAR(confetti.z, start.z, 1e-3f);
    }
  }
  EXPECT_GE(poseAt, 1 - 1e-6);
  EXPECT_LE(poseAt, 1 + kFrame + 1e-6);
  EXPECT_GE(confettiAt, 1.1 - 1e-6);
  EXPECT_LE(confettiAt, 1.1 + kFrame + 1e-6);
  EXPECT_EQ(sounds->Count("LevelClear"), 1);
  EXPECT_TRUE(player->IsWon());
}

TEST_F(Victory, DuringACooldownTheBombFliesOnAndTheHandStaysEmpty) {
  player->bombCooldownSpeed = 0.5f;  // ends before the pose, so only the throw could re-arm the hand
  stick->Hold({0, 1});
  run->PhysicsSteps(2);
  stick->ReleaseHold();
  run->PhysicsSteps(1);
  run->Frames(1);  // launched at the end of the frame
  engine::SceneObject* bomb = FlyingBomb();
  ASSERT_NE(bomb, nullptr);
  player->Won();
  const Vec3 launched = bomb->GetTransform().Position();
  run->AdvanceSeconds(0.2);
  EXPECT_GT(glm::distance(bomb->GetTransform().Position(), launched), 0.5f);

  // Now 0.7 s after the win: past the 0.5 s cooldown but short of the pose at 1 s, so the pose
  // cannot be what keeps the hand empty.
  run->AdvanceSeconds(0.5);  // the cooldown is over
  EXPECT_FALSE(player->CanThrow());
  EXPECT_FALSE(HandBomb()->ActiveSelf());
  EXPECT_FALSE(player->GetAimer()->ActiveSelf());
  run->AdvanceSeconds(1);
  EXPECT_FALSE(player->CanThrow());
  EXPECT_FALSE(HandBomb()->ActiveSelf());
}

TEST_F(Victory, DuringAKnockbackTheRagdollEndsAtThePoseAndTheRecoveryStillRuns) {
  player->knockbackTime = 1.5f;
  // The knockback must come first, since one that follows `Won()` is ignored.
  player->KnockBack();
  player->Won();
  run->AdvanceSeconds(0.5);
  EXPECT_FALSE(Body("/Player/hip")->IsKinematic());  // still a ragdoll

  // 0.5 + 0.55 = 1.05 s, just after the pose and well before the recovery due at 1.5 s.
  run->AdvanceSeconds(0.55);  // the pose
  EXPECT_TRUE(Body("/Player/hip")->IsKinematic());
  EXPECT_TRUE(Body("/Player")->IsKinematic());
  EXPECT_TRUE(Anim()->Enabled());
  EXPECT_EQ(Anim()->CurrentStateName(), "win");
  EXPECT_TRUE(player->gettingDamage);

  // At 1.55 s the recovery makes the root dynamic again and re-arms the hand, undoing part of the
  // pose.
  run->AdvanceSeconds(0.5);  // the recovery, after the pose
  EXPECT_FALSE(player->gettingDamage);
  EXPECT_FALSE(Body("/Player")->IsKinematic());
  EXPECT_TRUE(HandBomb()->ActiveSelf());
  EXPECT_TRUE(player->CanThrow());
  run->Frames(2);
  EXPECT_EQ(run->Get<engine::PolylineRenderer>("/Player")->PointCount(), 0);  // no arc: not playing
}

}  // namespace
}  // namespace game
