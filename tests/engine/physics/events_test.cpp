// Contact and trigger enter events: once per touch, through sleep and bounces, none for near misses, and safe
// when handlers change the world during dispatch.
#include <gtest/gtest.h>

#include "engine/physics/box_collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/sphere_collider.h"
#include "tests/engine/physics/physics_test_util.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

using physics_test::Count;
using physics_test::Events;
using physics_test::Floor;
using physics_test::Received;
using physics_test::Scene;
using testing::SceneRunner;

std::string Ball(const std::string& name, float y, const std::string& body = "",
                 const std::string& collider = "") {
  return R"({"name": ")" + name + R"(", "position": [0, )" + std::to_string(y) +
         R"(, 0], "components": [{"type": "RigidBody")" + body +
         R"(}, {"type": "SphereCollider", "radius": 0.5)" + collider + R"(}, {"type": "EventRecorder"}]})";
}

class PhysicsEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    physics_test::RegisterTestTypes();
    Events().clear();
  }
};

TEST_F(PhysicsEvents, LandingRestingAndHovering) {
  struct Case {
    const char* what;
    std::string ball;
    double seconds;
    int contacts;
  };
  const Case cases[] = {
      // Lands, settles and falls asleep: the pair stays touching all along, so one event.
      {"rests through sleep", Ball("Ball", 2), 6.0, 1},
      // Held 1 cm above the floor: the pair has manifold points but never touches.
      {"hovers", Ball("Ball", 0.51f, R"(, "useGravity": false)"), 3.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Events().clear();
    SceneRunner run(Scene({Floor(R"(, {"type": "EventRecorder"})"), c.ball}));
    run.AdvanceSeconds(c.seconds);
    EXPECT_EQ(Count("Ball", "contact"), c.contacts);
    EXPECT_EQ(Count("Floor", "contact"), c.contacts);
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
  // The resting ball went to sleep while its contact stayed reported once.
  Events().clear();
  SceneRunner run(Scene({Floor(), Ball("Ball", 2)}));
  run.AdvanceSeconds(6);
  EXPECT_TRUE(run.Get<RigidBody>("/Ball")->IsSleeping());
  ASSERT_EQ(Count("Ball", "contact"), 1);
  const Received& e = Events()[0];
  EXPECT_EQ(e.other, "Floor");
  ASSERT_FALSE(e.points.empty());
  EXPECT_NEAR(e.points[0].normal.y, 1.0f, 1e-3f);  // from the floor toward the ball
  EXPECT_NEAR(e.points[0].point.y, 0.0f, 0.05f);
}

// Counts the bounces a body makes: its vertical velocity turning from down to up.
class BounceCounter : public Component {
 public:
  int bounces = 0;
  float lastVy = 0;
  void OnPhysicsStep() override {
    const float vy = GetComponent<RigidBody>()->Velocity().y;
    if (lastVy < -0.5f && vy > 0.5f) ++bounces;
    lastVy = vy;
  }
};

TEST_F(PhysicsEvents, OneContactPerBounce) {
  TypeRegistry::Global().Register<BounceCounter>("BounceCounter");
  SceneRunner run(Scene({R"({"name": "Floor", "position": [0, -0.5, 0], "components": [
                              {"type": "BoxCollider", "size": [40, 1, 40], "bounciness": 0.8}]})",
                         R"({"name": "Ball", "position": [0, 4, 0], "components": [{"type": "RigidBody"},
                            {"type": "SphereCollider", "radius": 0.5, "bounciness": 0.8}, {"type": "EventRecorder"},
                            {"type": "BounceCounter"}]})"}));
  run.AdvanceSeconds(4.5);
  const int bounces = run.Get<BounceCounter>("/Ball")->bounces;
  EXPECT_GE(bounces, 3);
  // Each bounce began with a touch; the last touch may not have bounced back yet.
  const int contacts = Count("Ball", "contact");
  EXPECT_TRUE(contacts == bounces || contacts == bounces + 1)
      << contacts << " contacts, " << bounces << " bounces";
}

TEST_F(PhysicsEvents, TriggerEntryOnceWhenPassingThrough) {
  SceneRunner run(Scene({Floor(), Ball("Ball", 6),
                         R"({"name": "Zone", "position": [0, 3, 0], "components": [
                              {"type": "BoxCollider", "size": [4, 1, 4], "isTrigger": true}, {"type": "EventRecorder"}]})"}));
  run.AdvanceSeconds(3);
  EXPECT_EQ(Count("Zone", "trigger"), 1);
  EXPECT_EQ(Count("Ball", "trigger"), 1);
  EXPECT_EQ(Count("Zone", "contact"), 0);
  EXPECT_EQ(Count("Ball", "contact"), 1);  // the floor below: the trigger pushed nothing
  EXPECT_NEAR(run.Find("/Ball")->GetTransform().Position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsEvents, DisabledColliderGivesNoEventAndNoQueryHit) {
  SceneRunner run(Scene({Floor(R"(, {"type": "EventRecorder"})"), Ball("Ball", 2)}));
  auto* floor = run.Get<BoxCollider>("/Floor");
  floor->SetEnabled(false);
  PhysicsWorld& physics = run.GetWorld().System<PhysicsWorld>();
  EXPECT_TRUE(physics.OverlapSphere({0, -0.5f, 0}, 0.2f).empty());
  EXPECT_FALSE(physics.Raycast({0, 5, 3}, {0, -1, 0}, 10));
  run.AdvanceSeconds(1);
  EXPECT_EQ(Count("Ball", "contact"), 0);
  EXPECT_EQ(Count("Floor", "contact"), 0);
  EXPECT_LT(run.Find("/Ball")->GetTransform().Position().y, -1.0f);  // fell through

  floor->SetEnabled(true);
  EXPECT_EQ(physics.OverlapSphere({0, -0.5f, 0}, 0.2f).size(), 1u);
  EXPECT_TRUE(physics.Raycast({0, 5, 3}, {0, -1, 0}, 10));
}

// A bomb that deactivates itself in its own contact handler; the other side's delivery of the same event is
// skipped, and the bomb comes back cleanly.
TEST_F(PhysicsEvents, HandlerDeactivatingItsOwnObject) {
  // The bomb is created first, so its side of the pair is delivered first.
  SceneRunner run(Scene({R"({"name": "Bomb", "position": [0, 1.5, 0], "components": [{"type": "RigidBody"},
                             {"type": "SphereCollider", "radius": 0.2},
                             {"type": "EventRecorder", "deactivateOnContact": true}]})",
                         Floor(R"(, {"type": "EventRecorder"})")}));
  run.AdvanceSeconds(1.5);
  SceneObject* bomb = run.Find("/Bomb");
  EXPECT_FALSE(bomb->ActiveSelf());
  EXPECT_EQ(Count("Bomb", "contact"), 1);
  EXPECT_EQ(Count("Floor", "contact"), 0);
  EXPECT_EQ(run.GetWorld().System<PhysicsWorld>().BodyCount(), 0u);
  EXPECT_TRUE(run.GetWorld().System<PhysicsWorld>().OverlapSphere({0, 0.2f, 0}, 0.5f).size() ==
              1);  // the floor

  // Back from the pool: teleported up, it falls and touches again.
  bomb->GetTransform().SetPosition({0, 1.5f, 0});
  auto* body = bomb->GetComponent<RigidBody>();
  body->SetVelocity({0, 0, 0});
  bomb->SetActive(true);
  run.AdvanceSeconds(1.5);
  EXPECT_EQ(Count("Bomb", "contact"), 2);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

// A handler that turns a jointed ragdoll on (bones dynamic, their colliders on, the root's capsule a trigger
// and its body kinematic) while the dispatch is still going on.
class RagdollSwitch : public Component {
 public:
  Ref<SceneObject> ragdoll;
  int switches = 0;
  void OnContact(const ContactEvent&) override {
    ++switches;
    for (RigidBody* b : ragdoll->GetComponentsInChildren<RigidBody>()) b->SetKinematic(false);
    for (Collider* c : ragdoll->GetComponentsInChildren<Collider>(true)) c->SetEnabled(true);
    GetComponent<Collider>()->SetTrigger(true);
    GetComponent<RigidBody>()->SetKinematic(true);
    for (RigidBody* b : ragdoll->GetComponentsInChildren<RigidBody>()) b->AddImpulse({2, 3, 0});
  }
};

TEST_F(PhysicsEvents, HandlerSwitchingARagdollDuringDispatch) {
  TypeRegistry::Global().Register<RagdollSwitch>("RagdollSwitch").Field("ragdoll", &RagdollSwitch::ragdoll);
  SceneRunner run(Scene({Floor(R"(, {"type": "EventRecorder"})"),
                         R"({"name": "Character", "position": [0, 1.2, 0], "components": [
                              {"type": "RigidBody", "freezeRotationX": true, "freezeRotationZ": true},
                              {"type": "CapsuleCollider", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
                              {"type": "RagdollSwitch", "ragdoll": "/Character/Rig"}],
                            "children": [)" +
                             physics_test::Ragdoll("Rig", 0, 1.0f, 0, true, 0, "/Character") + "]}"}));
  // The bones' colliders start disabled, as in the animated mode.
  for (Collider* c : run.Find("/Character/Rig")->GetComponentsInChildren<Collider>()) c->SetEnabled(false);
  run.AdvanceSeconds(3);
  EXPECT_EQ(run.Get<RagdollSwitch>("/Character")->switches, 1);
  for (RigidBody* b : run.Find("/Character/Rig")->GetComponentsInChildren<RigidBody>()) {
    EXPECT_FALSE(b->IsKinematic());
    EXPECT_TRUE(IsFinite(b->GetTransform().Position()));
    EXPECT_GT(b->GetTransform().Position().y, -0.2f)
        << b->Object().Path();  // landed on the floor, not through it
  }
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

}  // namespace
}  // namespace engine
