// World gravity for every body, kinematic switching, and move requests.
#include <gtest/gtest.h>

#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_util.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

using physics_test::Floor;
using physics_test::Scene;
using testing::SceneRunner;

std::string Box(const std::string& name, float x, float y, const std::string& body = "") {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
         R"(, 0], "components": [{"type": "RigidBody")" + body + R"(}, {"type": "BoxCollider", "size": [1, 1, 1]}]})";
}

TEST(PhysicsBodies, WorldGravityReachesSleepingAndInactiveBodies) {
  SceneRunner run(Scene({Floor(), Box("Asleep", 0, 0.5f), Box("Kinematic", 3, 0.5f, R"(, "isKinematic": true)"),
                         Box("Inactive", 6, 0.5f)}));
  run.Find("/Inactive")->SetActive(false);
  run.AdvanceSeconds(4);
  ASSERT_TRUE(run.Get<RigidBody>("/Asleep")->IsSleeping());

  // Upward, so nothing stops the bodies: each must gain exactly g * t.
  constexpr float kUp = 5;
  run.GetWorld().System<PhysicsWorld>().SetGravity({0, kUp, 0});
  run.Get<RigidBody>("/Kinematic")->SetKinematic(false);
  run.Find("/Inactive")->SetActive(true);
  run.PhysicsSteps(25);
  for (const char* path : {"/Asleep", "/Kinematic", "/Inactive"}) {
    SCOPED_TRACE(path);
    EXPECT_NEAR(run.Get<RigidBody>(path)->Velocity().y, kUp * 0.5f, 0.05f);
    EXPECT_GT(run.Find(path)->GetTransform().Position().y, 0.9f);
  }
}

// Moves its body with a move request every step while `speed` is set.
class Walker : public Component {
 public:
  Vec3 velocity{0};  ///< m/s
  void OnPhysicsStep() override {
    auto* b = GetComponent<RigidBody>();
    b->MovePosition(b->Position() + velocity * GetWorld().DeltaTime());
  }
};

TEST(PhysicsBodies, KinematicToDynamicKeepsTheVelocity) {
  TypeRegistry::Global().Register<Walker>("Walker").Field("velocity", &Walker::velocity);
  SceneRunner run(Scene({R"({"name": "Bone", "position": [0, 5, 0], "components": [
                             {"type": "RigidBody", "isKinematic": true, "useGravity": false},
                             {"type": "SphereCollider", "radius": 0.2}, {"type": "Walker", "velocity": [3, 0, 0]}]})"}));
  run.AdvanceSeconds(0.5);
  auto* body = run.Get<RigidBody>("/Bone");
  EXPECT_NEAR(run.Find("/Bone")->GetTransform().Position().x, 3 * 0.5f, 0.07f);
  run.Get<Walker>("/Bone")->SetEnabled(false);
  body->SetKinematic(false);
  EXPECT_NEAR(body->Velocity().x, 3, 1e-3f);
  const float x0 = run.Find("/Bone")->GetTransform().Position().x;
  run.PhysicsSteps(10);
  EXPECT_NEAR(run.Find("/Bone")->GetTransform().Position().x - x0, 3 * 0.2f, 1e-3f);
}

TEST(PhysicsBodies, DynamicToKinematicDoesNotSpike) {
  // A crate resting on a plank that freezes in place: the crate must not be thrown.
  SceneRunner run(Scene({Floor(), Box("Plank", 0, 0.5f), Box("Crate", 0, 1.5f)}));
  run.AdvanceSeconds(1);
  const Vec3 plank = run.Find("/Plank")->GetTransform().Position();
  run.Get<RigidBody>("/Plank")->SetKinematic(true);
  for (int i = 0; i < 20; ++i) {
    run.PhysicsSteps(1);
    EXPECT_LT(glm::length(run.Get<RigidBody>("/Crate")->Velocity()), 0.3f);
  }
  EXPECT_LT(glm::length(run.Find("/Plank")->GetTransform().Position() - plank), 1e-4f);
  EXPECT_NEAR(run.Find("/Crate")->GetTransform().Position().y, 1.5f, 0.03f);
}

TEST(PhysicsBodies, MoveRequestLandsOnItsTarget) {
  struct Case {
    const char* what;
    const char* body;
  };
  const Case cases[] = {
      {"kinematic", R"(, "isKinematic": true)"},
      {"dynamic, free space", R"(, "useGravity": false)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneRunner run(Scene({Box("Mover", 0, 5, c.body)}));
    run.PhysicsSteps(1);
    const Vec3 target{1.5f, 6, -2};
    run.Get<RigidBody>("/Mover")->MovePosition(target);
    run.PhysicsSteps(1);
    EXPECT_LT(glm::length(run.Find("/Mover")->GetTransform().Position() - target), 1e-4f);
    // The carry is taken away again: the body stops there.
    run.PhysicsSteps(5);
    EXPECT_LT(glm::length(run.Find("/Mover")->GetTransform().Position() - target), 1e-3f);
  }
}

TEST(PhysicsBodies, WalkingBodyStillFallsOffAnEdge) {
  TypeRegistry::Global().Register<Walker>("Walker").Field("velocity", &Walker::velocity);
  SceneRunner run(Scene({R"({"name": "Ledge", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [2, 1, 2]}]})",
                         R"({"name": "Enemy", "position": [0, 0.5, 0], "components": [
                             {"type": "RigidBody", "freezeRotationX": true, "freezeRotationZ": true},
                             {"type": "BoxCollider", "size": [0.5, 1, 0.5]}, {"type": "Walker", "velocity": [2, 0, 0]}]})"}));
  run.AdvanceSeconds(0.4);
  EXPECT_NEAR(run.Find("/Enemy")->GetTransform().Position().y, 0.5f, 0.02f);  // walks on the ledge
  run.AdvanceSeconds(1.5);
  EXPECT_LT(run.Find("/Enemy")->GetTransform().Position().y, -2.0f);  // and off it
  EXPECT_GT(run.Find("/Enemy")->GetTransform().Position().x, 2.5f);
}

TEST(PhysicsBodies, SettingTheTransformTeleports) {
  SceneRunner run(Scene({Floor(), Box("Crate", 0, 0.5f)}));
  run.AdvanceSeconds(0.5);
  run.Find("/Crate")->GetTransform().SetPosition({4, 3, 0});
  run.PhysicsSteps(1);
  auto* body = run.Get<RigidBody>("/Crate");
  EXPECT_NEAR(body->Position().x, 4, 1e-4f);
  EXPECT_LT(glm::length(body->Velocity()), 0.5f);  // moved, not flung
}

TEST(PhysicsBodies, AMoveRightAfterATeleportStartsFromTheNewPlace) {
  // A character stood up elsewhere walks on from there in the same step, as a recovering ragdoll does.
  SceneRunner run(Scene({Floor(), Box("Walker", 0, 0.5f, R"(, "freezeRotationX": true, "freezeRotationZ": true)")}));
  run.AdvanceSeconds(0.5);
  run.Find("/Walker")->GetTransform().SetPosition({3, 0.5f, 2});
  auto* body = run.Get<RigidBody>("/Walker");
  EXPECT_NEAR(body->Position().x, 3, 1e-5f);
  body->MovePosition(body->Position() + Vec3{0.1f, 0, 0});
  run.PhysicsSteps(1);
  EXPECT_NEAR(body->Position().x, 3.1f, 0.01f);
  EXPECT_NEAR(body->Position().z, 2, 0.01f);
  EXPECT_LT(glm::length(body->Velocity()), 0.5f);
}

}  // namespace
}  // namespace engine
