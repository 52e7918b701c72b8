/*
 * Checks the switch between a character moved by its animator and a limp body moved by physics, on
 * a small scene with one root, one hip bone and a floor. Each switch has to change animator,
 * bones, root body and capsule together, so the tests compare the whole set with one of two
 * expected modes. The later tests start from the ragdoll mode and cover the ways out of it:
 * standing up at the hip, and freezing after a wait.
 */
#include "game/combat/ragdol_maintainer.h"

#include <gtest/gtest.h>

#include "engine/anim/animator.h"
#include "engine/physics/capsule_collider.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/sphere_collider.h"
#include "tests/game/game_runner.h"
#include "tests/game/player/character_scene.h"

namespace game {
namespace {

using engine::Vec3;

// A root capsule with a hip bone and an inactive spare bone, which the switch never collects.
constexpr const char* kRagdollScene = R"({"objects": [
  {"name": "Floor", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]},
  {"name": "Body", "position": [0, 1, 0], "components": [
    {"type": "RigidBody", "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true},
    {"type": "CapsuleCollider", "isTrigger": true},
    {"type": "Animator", "controller": "TestCharacter"},
    {"type": "RagdolMaintainer", "hip": "/Body/hip"}],
   "children": [
    {"name": "hip", "position": [0, 0.2, 0], "components": [
      {"type": "RigidBody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.3}]},
    {"name": "spare", "active": false, "components": [{"type": "RigidBody", "isKinematic": true}]}]}]})";

class RagdollTest : public ::testing::Test {
 protected:
  // The state a switch must set as a whole. The two modes below are opposites in every field: the
  // root body is dynamic while the bones are kinematic, and the other way round.
  struct Mode {
    bool animated;
    bool boneKinematic;
    bool boneCollider;
    bool rootKinematic;
    bool capsuleTrigger;
  };
  static void ExpectMode(testing::GameRunner& run, const Mode& m) {
    EXPECT_EQ(run.Get<engine::Animator>("/Body")->Enabled(), m.animated);
    EXPECT_EQ(run.Get<engine::RigidBody>("/Body/hip")->IsKinematic(), m.boneKinematic);
    EXPECT_EQ(run.Get<engine::SphereCollider>("/Body/hip")->Enabled(), m.boneCollider);
    EXPECT_EQ(run.Get<engine::RigidBody>("/Body")->IsKinematic(), m.rootKinematic);
    // Not part of Mode because it holds in both: the capsule stays enabled and only changes
    // between solid and trigger.
    EXPECT_TRUE(run.Get<engine::CapsuleCollider>("/Body")->Enabled());
    EXPECT_EQ(run.Get<engine::CapsuleCollider>("/Body")->IsTrigger(), m.capsuleTrigger);
  }
  static constexpr Mode kAnimated{true, true, false, false, false};
  static constexpr Mode kRagdoll{false, false, true, true, true};
};

TEST_F(RagdollTest, SwitchesBetweenAnimatedAndRagdoll) {
  testing::CharacterRunner run(kRagdollScene);
  auto* ragdoll = run.Get<RagdolMaintainer>("/Body");
  // The spare bone has a body but no collider, so this count is the one that would become 3 if
  // inactive children were collected.
  EXPECT_EQ(ragdoll->limbsBody.size(), 2u);  // root and hip; the inactive spare is left out
  EXPECT_EQ(ragdoll->limbsCollider.size(), 2u);
  ExpectMode(run, kAnimated);  // a solid capsule at creation, whatever the content said
  ragdoll->TurnOnRagdoll();
  ExpectMode(run, kRagdoll);
  ragdoll->TurnOffRagdoll();
  ExpectMode(run, kAnimated);
}

TEST_F(RagdollTest, ResetPosStandsTheRootWhereTheHipLies) {
  testing::CharacterRunner run(kRagdollScene);
  auto* ragdoll = run.Get<RagdolMaintainer>("/Body");
  ragdoll->TurnOnRagdoll();
  run.Find("/Body/hip")->GetTransform().SetPosition({3, 0.6f, -2});
  run.Find("/Body/hip")->GetTransform().SetEulerAngles({80, 30, 40});  // lying in some tumble
  // The hip is dynamic here and may move during the step, so its position is read afterwards and
  // not taken from the values set above.
  run.PhysicsSteps(1);
  const Vec3 hip = run.Find("/Body/hip")->GetTransform().Position();
  ragdoll->ResetPos();
  ExpectMode(run, kAnimated);
  engine::Transform& root = run.Find("/Body")->GetTransform();
  EXPECT_LT(glm::distance(root.Position(), hip), 1e-4f);
  EXPECT_LT(engine::AngleBetween(root.Up(), engine::kUp), 1.5f);  // upright, no roll
  // Facing forward as at the start: the turn in the hip's tumble must not carry over to the root.
  EXPECT_LT(engine::AngleBetween(root.Forward(), engine::kForward), 1.5f);
  run.AdvanceSeconds(1.5);
  // The floor's top is at 0 and the root began at height 1, but the reset puts it near 0.6. Only a
  // dynamic body with a solid capsule gets pushed back up to 1.
  EXPECT_NEAR(root.Position().y, 1, 0.05f);  // dynamic again: back onto the floor
}

TEST_F(RagdollTest, StopwaitFreezesFiveSecondsLater) {
  testing::CharacterRunner run(kRagdollScene);
  auto* ragdoll = run.Get<RagdolMaintainer>("/Body");
  ragdoll->TurnOnRagdoll();
  // Returns at once and the freeze follows later. The checks at 4.9 and 5.1 seconds bracket the
  // five-second wait.
  ragdoll->StopFalling();
  run.AdvanceSeconds(4.9);
  EXPECT_FALSE(run.Get<engine::RigidBody>("/Body/hip")->IsKinematic());
  run.AdvanceSeconds(0.2);
  EXPECT_TRUE(run.Get<engine::RigidBody>("/Body/hip")->IsKinematic());
  EXPECT_TRUE(run.Get<engine::RigidBody>("/Body")->IsKinematic());
  EXPECT_FALSE(run.Get<engine::Animator>("/Body")->Enabled());  // left as it was
  ragdoll->TurnOffRagdoll();
  // The freeze is no dead end: switching the ragdoll off still makes the root dynamic again.
  EXPECT_FALSE(run.Get<engine::RigidBody>("/Body")->IsKinematic());
}

}  // namespace
}  // namespace game
