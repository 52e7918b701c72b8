#include "game/player/player_movement.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/animator.h"
#include "engine/core/world.h"
#include "engine/fx/polyline_renderer.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/joystick.h"
#include "game/combat/bomb.h"
#include "game/combat/field_of_view.h"
#include "game/combat/health.h"
#include "game/combat/object_pooler.h"
#include "game/combat/ragdol_maintainer.h"
#include "game/enemy/ai_movement.h"
#include "tests/game/game_runner.h"
#include "tests/game/player/character_scene.h"

namespace game {
namespace {

using engine::Vec3;

class PlayerTest : public testing::CharacterSceneTest {
 protected:
  void Build(std::string_view extraObjects = "") {
    CharacterSceneTest::Build(extraObjects);
    player = run->Get<PlayerMovement>("/Player");
    stick = run->Get<engine::Joystick>("/Joystick");
  }
  /// Pool copies of "Bomb" that are out (taken and not yet returned).
  int BombsOut() const {
    int out = 0;
    for (const auto& copy : *ObjectPooler::instance->Pool("Bomb")) out += copy->ActiveInHierarchy() ? 1 : 0;
    return out;
  }
  Vec3 Position() const { return run->Find("/Player")->GetTransform().Position(); }
  engine::SceneObject* Aimer() const { return player->GetAimer(); }
  engine::PolylineRenderer* Arc() const { return run->Get<engine::PolylineRenderer>("/Player"); }
  /// Deflects the stick for `steps` physics steps, then releases it for one.
  void Flick(int steps = 2) {
    stick->Hold({0, 1});
    run->PhysicsSteps(steps);
    stick->ReleaseHold();
    run->PhysicsSteps(1);
  }

  PlayerMovement* player = nullptr;
  engine::Joystick* stick = nullptr;
};

TEST_F(PlayerTest, WaitsHiddenUntilStartGameAndStartsOnce) {
  Build();
  stick->Hold({0, 1});
  run->AdvanceSeconds(0.5);
  EXPECT_NEAR(Position().z, 0, 1e-3);  // no movement before the match
  EXPECT_FALSE(Aimer()->ActiveSelf());
  EXPECT_FALSE(run->Find("/Joystick")->ActiveSelf());
  EXPECT_EQ(Arc()->PointCount(), 0);
  EXPECT_FALSE(run->Find("/HealthBar")->ActiveSelf());
  EXPECT_EQ(run->Get<engine::Animator>("/Player")->GetLayerWeight(PlayerMovement::kPlayLayer), 0);

  player->StartGame();
  EXPECT_TRUE(run->Find("/Joystick")->ActiveSelf());
  EXPECT_TRUE(run->Find("/Aimer/Ring")->ActiveSelf());
  EXPECT_TRUE(run->Find("/Player/hand/bomb")->ActiveSelf());
  EXPECT_EQ(run->Get<engine::Animator>("/Player")->GetLayerWeight(PlayerMovement::kPlayLayer), 1);
  stick->ReleaseHold();
  run->Frames(1);
  EXPECT_TRUE(Aimer()->ActiveSelf());
  EXPECT_EQ(Aimer()->GetTransform().Position(), Vec3(0, PlayerMovement::kAimHeight, 8));  // the default spot
  ASSERT_EQ(Arc()->PointCount(), 8);
  EXPECT_LT(glm::distance(Arc()->GetPoint(0), run->Find("/Player/hand/bomb")->GetTransform().Position()),
            1e-4f);
  EXPECT_LT(glm::distance(Arc()->GetPoint(7), Vec3(0, PlayerMovement::kAimHeight, 8)), 1e-3f);

  Flick();
  ASSERT_FALSE(player->CanThrow());
  player->StartGame();  // a second call re-arms nothing
  EXPECT_FALSE(player->CanThrow());
  EXPECT_FALSE(run->Find("/Player/hand/bomb")->ActiveSelf());
}

TEST_F(PlayerTest, WalksAtFullSpeedInWorldDirections) {
  struct Case {
    engine::Vec2 stick;
    Vec3 direction;
  };
  const Case cases[] = {
      {{0, 0.05f}, {0, 0, 1}},  // a slight push is full speed; stick up is world +z
      {{1, 0}, {1, 0, 0}},      // stick right is world +x
      {{-0.3f, -0.3f}, glm::normalize(Vec3(-1, 0, -1))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "stick " << c.stick.x << ", " << c.stick.y);
    Build();
    player->StartGame();
    const Vec3 start = Position();
    stick->Hold(c.stick);
    run->PhysicsSteps(20);  // 0.4 s
    const Vec3 moved = Position() - start;
    EXPECT_NEAR(moved.x, c.direction.x * 5 * 0.4f, 0.05f);
    EXPECT_NEAR(moved.z, c.direction.z * 5 * 0.4f, 0.05f);
    EXPECT_LT(glm::distance(run->Find("/Player")->GetTransform().Forward(), c.direction), 1e-3f);
    EXPECT_TRUE(run->Get<engine::Animator>("/Player")->GetBool("Run"));
  }
}

TEST_F(PlayerTest, ThrowsInTheFirstStepAtRestAfterADeflectionOnly) {
  Build();
  player->StartGame();
  stick->Hold({0, 1});
  run->AdvanceSeconds(0.8);
  EXPECT_EQ(BombsOut(), 0);  // holding never throws
  EXPECT_TRUE(player->CanThrow());

  stick->ReleaseHold();
  run->PhysicsSteps(1);
  EXPECT_FALSE(player->CanThrow());
  ASSERT_EQ(BombsOut(), 1);
  EXPECT_TRUE(run->Get<engine::Animator>("/Player")->GetBool("Throw"));
  EXPECT_TRUE(run->Get<engine::Animator>("/Player")->GetBool("Run"));  // cleared by the next step at rest
  EXPECT_FALSE(run->Find("/Player/hand/bomb")->ActiveSelf());
  EXPECT_EQ(Arc()->PointCount(), 0);
  // Launched at the end of that frame, toward the aimer, and the whole scene now falls with the bomb's
  // gravity.
  engine::RigidBody* bomb = nullptr;
  for (const auto& copy : *ObjectPooler::instance->Pool("Bomb")) {
    if (copy->ActiveInHierarchy()) bomb = copy->GetComponent<engine::RigidBody>();
  }
  ASSERT_NE(bomb, nullptr);
  EXPECT_GT(bomb->Velocity().z, 1);
  EXPECT_GT(bomb->Velocity().y, 1);
  EXPECT_EQ(run->GetWorld().System<engine::PhysicsWorld>().Gravity(), Vec3(0, -20, 0));
  run->PhysicsSteps(1);
  EXPECT_FALSE(run->Get<engine::Animator>("/Player")->GetBool("Run"));

  run->AdvanceSeconds(1.1);  // the cooldown
  EXPECT_TRUE(player->CanThrow());
  EXPECT_TRUE(run->Find("/Player/hand/bomb")->ActiveSelf());
  EXPECT_FALSE(run->Get<engine::Animator>("/Player")->GetBool("Throw"));
}

TEST_F(PlayerTest, ReleaseDuringCooldownIsNotRemembered) {
  Build();
  player->StartGame();
  Flick();
  ASSERT_EQ(BombsOut(), 1);
  Flick();  // deflected and released while the cooldown runs
  EXPECT_EQ(BombsOut(), 1);
  run->AdvanceSeconds(1.1);
  ASSERT_TRUE(player->CanThrow());
  EXPECT_FALSE(player->HasMoved());
  run->PhysicsSteps(5);  // at rest after the cooldown: the early release does not throw now
  EXPECT_TRUE(player->CanThrow());

  // Held across the end of the cooldown: the next deflected step re-arms the release.
  Flick();
  ASSERT_FALSE(player->CanThrow());
  stick->Hold({1, 0});
  run->AdvanceSeconds(1.1);
  EXPECT_TRUE(player->CanThrow());
  stick->ReleaseHold();
  run->PhysicsSteps(1);
  EXPECT_FALSE(player->CanThrow());
}

TEST_F(PlayerTest, AimsAtTheHipOfTheClosestVisibleEnemy) {
  Build(testing::EnemyAt("Far", 6, 6) + testing::EnemyAt("Near", -3, 4));
  player->StartGame();
  run->AdvanceSeconds(0.3);  // the first scan comes 0.2 s after the first frame
  ASSERT_EQ(run->Get<FieldOfView>("/Player")->visibleTargets.size(), 2u);
  const Vec3 hip = run->Find("/Near/hip")->GetTransform().Position();
  EXPECT_NEAR(Aimer()->GetTransform().Position().x, hip.x, 1e-4f);
  EXPECT_NEAR(Aimer()->GetTransform().Position().y, PlayerMovement::kAimHeight, 1e-6f);
  EXPECT_NEAR(Aimer()->GetTransform().Position().z, hip.z, 1e-4f);

  // Equal distances keep the earlier entry.
  std::vector<engine::Ref<engine::SceneObject>> tie{run->Find("/Far"), run->Find("/Near")};
  run->Find("/Near")->GetTransform().SetPosition(run->Find("/Far")->GetTransform().Position() *
                                                 Vec3(-1, 1, 1));
  EXPECT_EQ(player->FindClosestVisibleTarget(tie), run->Find("/Far"));
  EXPECT_EQ(player->FindClosestVisibleTarget({}), nullptr);
}

TEST_F(PlayerTest, DeadAtZeroHitPoints) {
  Build();
  player->StartGame();
  run->Frames(2);
  ASSERT_TRUE(Aimer()->ActiveSelf());
  run->Get<Health>("/Player")->currentHealth = 0;  // exactly 0 counts as dead
  const Vec3 start = Position();
  stick->Hold({0, 1});
  run->PhysicsSteps(10);
  EXPECT_NEAR(glm::distance(Position(), start), 0, 1e-3f);
  EXPECT_FALSE(run->Find("/Joystick")->ActiveSelf());
  EXPECT_FALSE(Aimer()->ActiveSelf());
  EXPECT_EQ(Arc()->PointCount(), 0);
}

TEST_F(PlayerTest, KnockedBackTargetsAreNotFacedOrAimedAt) {
  Build(testing::EnemyAt("First", 6, 0) + testing::EnemyAt("Second", 0, 4));
  player->StartGame();
  run->AdvanceSeconds(0.3);
  const auto& seen = run->Get<FieldOfView>("/Player")->visibleTargets;
  ASSERT_EQ(seen.size(), 2u);
  ASSERT_EQ(seen.front().Get(), run->Find("/First"));
  stick->Hold({0, -1});
  run->PhysicsSteps(1);
  EXPECT_LT(glm::distance(run->Find("/Player")->GetTransform().Forward(), Vec3(1, 0, 0)),
            1e-3f);  // the first entry

  run->Get<AIMovement>("/Second")->gettingDamage = true;
  run->Frames(1);
  // The closer enemy is knocked back: the aim passes it over for the other one.
  EXPECT_NEAR(Aimer()->GetTransform().Position().x, run->Find("/First/hip")->GetTransform().Position().x,
              1e-4f);
  run->Get<AIMovement>("/First")->gettingDamage = true;
  run->PhysicsSteps(1);
  // The first entry is knocked back: the character faces its path although the second is visible.
  EXPECT_LT(glm::distance(run->Find("/Player")->GetTransform().Forward(), Vec3(0, 0, -1)), 1e-3f);
  run->Frames(1);
  EXPECT_NEAR(Aimer()->GetTransform().Position().z, 8,
              1e-4f);  // every listed enemy knocked back: the default
}

TEST_F(PlayerTest, KnockBackRagdollsAndEachRecoveryStandsUp) {
  Build();
  player->StartGame();
  run->Frames(2);
  player->KnockBack();
  EXPECT_TRUE(player->gettingDamage);
  EXPECT_TRUE(run->Find("/HealthBar")->ActiveSelf());
  EXPECT_FALSE(run->Find("/Player/hand/bomb")->ActiveSelf());
  EXPECT_FALSE(Aimer()->ActiveSelf());
  EXPECT_EQ(Arc()->PointCount(), 0);
  EXPECT_FALSE(run->Get<engine::RigidBody>("/Player/hip")->IsKinematic());
  EXPECT_TRUE(run->Get<engine::RigidBody>("/Player")->IsKinematic());

  // The bar follows the hip in x and z at the height it had when enabled, without turning.
  run->Find("/Player/hip")->GetTransform().SetPosition({2, 0.3f, 1});
  run->Frames(1);
  const Vec3 hip = run->Find("/Player/hip")->GetTransform().Position();
  const Vec3 bar = run->Find("/HealthBar")->GetTransform().Position();
  EXPECT_NEAR(bar.x, hip.x, 1e-4f);
  EXPECT_NEAR(bar.z, hip.z, 1e-4f);
  EXPECT_NEAR(bar.y, 3, 1e-5f);

  run->AdvanceSeconds(0.4);
  player->KnockBack();        // a second knockback starts a second recovery
  run->AdvanceSeconds(0.65);  // the first recovery is due
  EXPECT_FALSE(player->gettingDamage);
  EXPECT_TRUE(player->CanThrow());
  EXPECT_FALSE(player->HasMoved());
  EXPECT_FALSE(run->Find("/HealthBar")->ActiveSelf());
  EXPECT_TRUE(run->Find("/Player/hand/bomb")->ActiveSelf());
  EXPECT_FALSE(run->Get<engine::RigidBody>("/Player")->IsKinematic());
  EXPECT_TRUE(run->Get<engine::RigidBody>("/Player/hip")->IsKinematic());

  run->Find("/HealthBar")->SetActive(true);
  run->AdvanceSeconds(0.45);  // the second recovery repeats it
  EXPECT_FALSE(run->Find("/HealthBar")->ActiveSelf());
  EXPECT_EQ(run->ErrorCount(), 0) << run->Log().Dump();
}

TEST_F(PlayerTest, RecoveryAtZeroHitPointsAndKnockBackAfterWon) {
  Build();
  player->StartGame();
  player->KnockBack();
  run->Get<Health>("/Player")->currentHealth = 0;
  run->AdvanceSeconds(1.2);
  EXPECT_TRUE(player->gettingDamage);  // still a ragdoll, the bar still shown
  EXPECT_TRUE(run->Find("/HealthBar")->ActiveSelf());
  EXPECT_TRUE(run->Get<engine::RigidBody>("/Player")->IsKinematic());

  Build();
  player->StartGame();
  player->Won();
  player->KnockBack();
  EXPECT_FALSE(player->gettingDamage);
  EXPECT_FALSE(run->Find("/HealthBar")->ActiveSelf());
  EXPECT_FALSE(run->Get<engine::RigidBody>("/Player")->IsKinematic());
}

TEST(TrajectoryPoints, CountsEndsAndDegenerateCases) {
  const Vec3 start{0, 1.5f, 0.9f};
  const Vec3 end{3, 0.1f, 8};
  EXPECT_TRUE(PlayerMovement::CalculateTrajectoryPoints(start, end, 2, -20, 0).empty());
  EXPECT_TRUE(PlayerMovement::CalculateTrajectoryPoints(start, end, 2, -20, -4).empty());
  // One point has no time to spread over: the start, not 0 / 0.
  const auto single = PlayerMovement::CalculateTrajectoryPoints(start, end, 2, -20, 1);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0], start);

  const auto arc = PlayerMovement::CalculateTrajectoryPoints(start, end, 2, -20, 6);
  ASSERT_EQ(arc.size(), 6u);
  EXPECT_EQ(arc.front(), start);
  EXPECT_LT(glm::distance(arc.back(), end), 1e-4f);

  // An end above the apex is reached at the apex: every point a number, the last at start height + h.
  const auto high = PlayerMovement::CalculateTrajectoryPoints(start, {3, 10, 8}, 2, -20, 6);
  ASSERT_EQ(high.size(), 6u);
  for (const Vec3& p : high) EXPECT_TRUE(engine::IsFinite(p));
  EXPECT_NEAR(high.back().y, start.y + 2, 1e-4f);
  EXPECT_NEAR(high.back().x, 3, 1e-4f);
}

}  // namespace
}  // namespace game
