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

std::string Box(const std::string& name, float x, float y, const std::string& body = "",
                const std::string& collider = "") {
  return R"({"name": ")" + name + R"(", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
         R"(, 0], "components": [{"type": "RigidBody")" + body +
         R"(}, {"type": "BoxCollider", "size": [1, 1, 1])" + collider + "}]}";
}

// Moves its body with a move request every step while enabled.
class Walker : public Component {
 public:
  Vec3 velocity{0};  ///< m/s
  void OnPhysicsStep() override {
    auto* b = GetComponent<RigidBody>();
    b->MovePosition(b->Position() + velocity * GetWorld().DeltaTime());
  }
};

void RegisterWalker() {
  TypeRegistry::Global().Register<Walker>("Walker").Field("velocity", &Walker::velocity);
}

std::string Vector(const Vec3& v) {
  return "[" + std::to_string(v.x) + ", " + std::to_string(v.y) + ", " + std::to_string(v.z) + "]";
}

/// A character's root as the game's templates make it: 60 kg, upright, a 1.8 m capsule standing on its origin
/// with the characters' low friction, walking at `velocity`.
std::string Character(const std::string& name, const Vec3& at, const Vec3& velocity) {
  return R"({"name": ")" + name + R"(", "position": )" + Vector(at) + R"(, "components": [
      {"type": "RigidBody", "mass": 60, "freezeRotationX": true, "freezeRotationY": true, "freezeRotationZ": true},
      {"type": "CapsuleCollider", "radius": 0.32, "height": 1.8, "center": [0, 0.9, 0], "friction": 0.2},
      {"type": "Walker", "velocity": )" +
         Vector(velocity) + "}]}";
}

Vec3 Flat(const Vec3& v) { return {v.x, 0, v.z}; }

TEST(PhysicsBodies, WorldGravityReachesSleepingAndInactiveBodies) {
  SceneRunner run(Scene({Floor(), Box("Asleep", 0, 0.5f),
                         Box("Kinematic", 3, 0.5f, R"(, "isKinematic": true)"), Box("Inactive", 6, 0.5f)}));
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

TEST(PhysicsBodies, KinematicToDynamicKeepsTheVelocity) {
  RegisterWalker();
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

TEST(PhysicsBodies, ABodyOutOfTheWorldKeepsItsMotionAndADestroyedOnesSlotServesTheNext) {
  // Deactivated, a body is out of Bullet (rays miss it) but keeps its velocity for when it comes back; the
  // physics world's record of a destroyed body is reused by the next one. The runner checks the membership
  // bookkeeping after every frame.
  SceneRunner run(Scene({Box("Drifter", 0, 5, R"(, "useGravity": false)"), Box("Doomed", 4, 5)}));
  PhysicsWorld& physics = run.GetWorld().System<PhysicsWorld>();
  auto* drifter = run.Get<RigidBody>("/Drifter");
  drifter->SetVelocity({1, 0, 0});
  run.PhysicsSteps(1);
  drifter->Object().SetActive(false);
  run.PhysicsSteps(5);
  EXPECT_FALSE(drifter->InWorld());
  EXPECT_FALSE(physics.Raycast(drifter->GetTransform().Position() + Vec3(0, 3, 0), {0, -1, 0}, 5));
  drifter->Object().SetActive(true);
  const float x0 = drifter->GetTransform().Position().x;
  run.PhysicsSteps(10);
  EXPECT_NEAR(drifter->Velocity().x, 1, 1e-4f);
  EXPECT_NEAR(drifter->GetTransform().Position().x - x0, 0.2f, 1e-3f);

  const std::int32_t slot = run.Get<RigidBody>("/Doomed")->PhysicsSlot();
  run.GetWorld().Destroy(run.Find("/Doomed"));
  run.PhysicsSteps(1);
  SceneObject* next = run.GetWorld().CreateObject("Next");
  auto* body = next->AddComponent<RigidBody>();
  EXPECT_EQ(body->PhysicsSlot(), slot);
  EXPECT_TRUE(body->InWorld());
  EXPECT_NEAR(body->Velocity().y, 0, 1e-6f) << "nothing of the destroyed body's motion";
  run.PhysicsSteps(5);
  EXPECT_LT(body->Velocity().y, -0.5f);
}

TEST(PhysicsBodies, MoveRequestLandsOnItsTarget) {
  // The object lands on the target, and its shape (which may sit beside the object's origin) with it.
  struct Case {
    const char* what;
    const char* body;
    Vec3 centre;
  };
  const Case cases[] = {
      {"kinematic", R"(, "isKinematic": true)", {0, 0, 0}},
      {"dynamic, free space", R"(, "useGravity": false)", {0, 0, 0}},
      {"kinematic, shape beside the origin", R"(, "isKinematic": true)", {0, 0.7f, 0.3f}},
      {"dynamic, shape beside the origin", R"(, "useGravity": false)", {0, 0.7f, 0.3f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneRunner run(Scene({Box("Mover", 0, 5, c.body, R"(, "center": )" + Vector(c.centre))}));
    run.PhysicsSteps(1);
    auto* mover = run.Get<RigidBody>("/Mover");
    EXPECT_LT(glm::length(mover->Position() - Vec3(0, 5, 0)), 1e-5f) << "joining moved nothing";
    const Vec3 target{1.5f, 6, -2};
    mover->MovePosition(target);
    run.PhysicsSteps(1);
    EXPECT_LT(glm::length(run.Find("/Mover")->GetTransform().Position() - target), 1e-4f);
    EXPECT_LT(glm::length(mover->Position() - target), 1e-4f);
    // The carry is taken away again: the body stops there.
    run.PhysicsSteps(5);
    EXPECT_LT(glm::length(run.Find("/Mover")->GetTransform().Position() - target), 1e-3f);
    RaycastHit hit;
    const Vec3 above = target + c.centre + Vec3(0, 3, 0);
    ASSERT_TRUE(run.GetWorld().System<PhysicsWorld>().Raycast(above, {0, -1, 0}, 10, LayerMask::All(), &hit));
    EXPECT_NEAR(hit.point.y, target.y + c.centre.y + 0.5f, 1e-3f) << "the shape moved with its object";
  }
}

TEST(PhysicsBodies, WalkingBodyStillFallsOffAnEdge) {
  RegisterWalker();
  SceneRunner run(Scene(
      {R"({"name": "Ledge", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [2, 1, 2]}]})",
       R"({"name": "Enemy", "position": [0, 0.5, 0], "components": [
                             {"type": "RigidBody", "freezeRotationX": true, "freezeRotationZ": true},
                             {"type": "BoxCollider", "size": [0.5, 1, 0.5]}, {"type": "Walker", "velocity": [2, 0, 0]}]})"}));
  run.AdvanceSeconds(0.4);
  EXPECT_NEAR(run.Find("/Enemy")->GetTransform().Position().y, 0.5f, 0.02f);  // walks on the ledge
  run.AdvanceSeconds(1.5);
  EXPECT_LT(run.Find("/Enemy")->GetTransform().Position().y, -2.0f);  // and off it
  EXPECT_GT(run.Find("/Enemy")->GetTransform().Position().x, 2.5f);
}

TEST(PhysicsBodies, MovingASupportWakesTheBodiesAsleepOnIt) {
  // A crate asleep on a support that sinks, or slides away at once, or a kinematic platform that sinks: each
  // time the crate must fall, although nothing touched it.
  struct Case {
    const char* what;
    const char* support;  ///< the support's body settings, or none for a static collider
    Vec3 move;            ///< m per step
    int steps;
  };
  const Case cases[] = {
      {"a static tile sinks", nullptr, {0, -0.04f, 0}, 25},
      {"a static tile slides away", nullptr, {4, 0, 0}, 1},
      {"a kinematic platform sinks", R"(, "isKinematic": true)", {0, -0.04f, 0}, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string body =
        c.support != nullptr ? std::string(R"({"type": "RigidBody")") + c.support + "}, " : "";
    SceneRunner run(Scene({R"({"name": "Support", "position": [0, -0.5, 0], "components": [)" + body +
                               R"({"type": "BoxCollider", "size": [2, 1, 2]}]})",
                           Box("Crate", 0, 0.5f)}));
    run.AdvanceSeconds(3);
    // Bullet keeps awake what rests on an awake kinematic body, but lets it sleep on a static one.
    ASSERT_EQ(run.Get<RigidBody>("/Crate")->IsSleeping(), c.support == nullptr);
    Transform& support = run.Find("/Support")->GetTransform();
    for (int i = 0; i < c.steps; ++i) {
      support.SetPosition(support.Position() + c.move);
      run.PhysicsSteps(1);
    }
    run.PhysicsSteps(25);
    EXPECT_LT(run.Find("/Crate")->GetTransform().Position().y, -0.5f) << "fell";
  }
}

TEST(PhysicsBodies, ABallThrownFromInsideItsThrowerFliesThroughItAndStillHitsOthers) {
  // A 1 kg ball launched from the hand, inside the walking thrower's capsule, on a line through a second
  // character just ahead (no gravity). Ignoring its thrower, it leaves on its line; it still hits the other
  // one; not ignoring the thrower, it is pushed off by the capsule it starts in.
  RegisterWalker();
  struct Case {
    const char* what;
    bool ignoreThrower;
    bool blocker;  ///< a second character on the arc
  };
  const Case cases[] = {{"through the thrower", true, false},
                        {"into another character", true, true},
                        {"thrower not ignored", false, false}};
  const Vec3 launch{0, 6, 4};  // m/s; no gravity: a straight line
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> objects = {Floor(), Character("Thrower", {0, 0.01f, 0}, {0, 0, 2.4f})};
    if (c.blocker) objects.push_back(Character("Other", {0, 0.01f, 0.9f}, {0, 0, 0}));
    objects.push_back(R"({"name": "Ball", "position": [0.12, 1.0, 0.1], "components": [
        {"type": "RigidBody", "useGravity": false, "continuousCollision": true},
        {"type": "SphereCollider", "radius": 0.18}]})");
    SceneRunner run(Scene(objects));
    auto* ball = run.Get<RigidBody>("/Ball");
    if (c.ignoreThrower) ball->IgnoreCollisionsWith(run.Find("/Thrower"));
    ball->SetVelocity(launch);
    const Vec3 start = run.Find("/Ball")->GetTransform().Position();
    run.PhysicsSteps(10);
    const Vec3 free = start + launch * static_cast<float>(10 * World::kFixedDeltaTime);
    const float off = glm::length(run.Find("/Ball")->GetTransform().Position() - free);
    if (c.ignoreThrower && !c.blocker) {
      EXPECT_LT(off, 1e-3f) << "on its line";
    } else {
      EXPECT_GT(off, 0.1f) << "pushed or stopped";
    }
  }
  // Cleared: it collides with the former thrower again.
  SceneRunner run(Scene({Floor(), Character("Thrower", {0, 0.01f, 0}, {0, 0, 0}),
                         R"({"name": "Ball", "position": [0, 1.0, 0], "components": [
                             {"type": "RigidBody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.18}]})"}));
  auto* ball = run.Get<RigidBody>("/Ball");
  ball->IgnoreCollisionsWith(run.Find("/Thrower"));
  run.PhysicsSteps(5);
  EXPECT_LT(glm::length(ball->Velocity()), 1e-4f) << "left alone inside";
  ball->IgnoreCollisionsWith(nullptr);
  run.PhysicsSteps(5);
  EXPECT_GT(glm::length(Flat(run.Find("/Ball")->GetTransform().Position())), 0.1f) << "pushed out";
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
  SceneRunner run(
      Scene({Floor(), Box("Walker", 0, 0.5f, R"(, "freezeRotationX": true, "freezeRotationZ": true)")}));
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

TEST(PhysicsBodies, AWalkerKeepsItsSpeedAndStopsWhereItStops) {
  // The characters' slowest and fastest speeds: every step covers its share, nothing is left once it stops.
  RegisterWalker();
  for (const float speed : {1.8f, 2.6f, 5.0f}) {
    SCOPED_TRACE(speed);
    SceneRunner run(Scene({Floor(), Character("Walker", {-10, 0.01f, 0}, {speed, 0, 0})}));
    run.AdvanceSeconds(0.3);
    SceneObject* walker = run.Find("/Walker");
    Vec3 last = walker->GetTransform().Position();
    const Vec3 start = last;
    constexpr int kSteps = 200;  // 4 s
    for (int i = 0; i < kSteps; ++i) {
      run.PhysicsSteps(1);
      const Vec3 now = walker->GetTransform().Position();
      ASSERT_NEAR(glm::length(Flat(now - last)) / World::kFixedDeltaTime, speed, 0.1f * speed)
          << "step " << i;
      last = now;
    }
    EXPECT_NEAR(last.x - start.x, speed * kSteps * World::kFixedDeltaTime, 0.1f * speed * 4);
    EXPECT_NEAR(last.y, start.y, 0.02f);
    run.Get<Walker>("/Walker")->SetEnabled(false);
    run.PhysicsSteps(1);
    EXPECT_LT(glm::length(run.Get<RigidBody>("/Walker")->Velocity()), 0.05f) << "no velocity of its own";
  }
}

TEST(PhysicsBodies, WalkersPushingEachOtherOrAWallAreNeverFlungAndStoreNothing) {
  RegisterWalker();
  struct Case {
    const char* what;
    std::vector<std::string> objects;
    float reachZ;  ///< m that A gets to along the wall (or past B) by the end
  };
  const std::string wall =
      R"({"name": "Wall", "position": [1.5, 1, 0], "components": [{"type": "BoxCollider", "size": [1, 2, 6]}]})";
  const Case cases[] = {
      {"head on, a little off centre",
       {Floor(), Character("A", {-1.5f, 0.01f, 0.15f}, {2.4f, 0, 0}),
        Character("B", {1.5f, 0.01f, -0.15f}, {-2.4f, 0, 0})},
       0.15f},
      {"into a wall", {Floor(), wall, Character("A", {-1.5f, 0.01f, 0}, {2.4f, 0, 0})}, 0},
      // It slides along the wall, off its end at z = 3, and walks on.
      {"into a wall at a slant", {Floor(), wall, Character("A", {-1.5f, 0.01f, 0}, {2.4f, 0, 0.8f})}, 3.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneRunner run(Scene(c.objects));
    std::vector<SceneObject*> walkers;
    for (const char* name : {"/A", "/B"}) {
      if (SceneObject* o = run.Find(name)) walkers.push_back(o);
    }
    std::vector<Vec3> last;
    for (SceneObject* w : walkers) last.push_back(w->GetTransform().Position());
    for (int i = 0; i < 250; ++i) {  // 5 s of pushing
      run.PhysicsSteps(1);
      for (std::size_t k = 0; k < walkers.size(); ++k) {
        SCOPED_TRACE(walkers[k]->Name() + " at step " + std::to_string(i));
        const Vec3 now = walkers[k]->GetTransform().Position();
        ASSERT_LT(glm::length(now - last[k]) / World::kFixedDeltaTime, 3.0f);
        ASSERT_NEAR(now.y, 0, 0.05f);
        // What the body carries into the next step is its own, and it was given none.
        ASSERT_LT(glm::length(Flat(walkers[k]->GetComponent<RigidBody>()->Velocity())), 0.05f);
        last[k] = now;
      }
    }
    EXPECT_GE(last[0].z, c.reachZ - 0.01f);
    for (SceneObject* w : walkers) w->GetComponent<Walker>()->SetEnabled(false);
    run.PhysicsSteps(25);
    for (std::size_t k = 0; k < walkers.size(); ++k) {
      EXPECT_LT(glm::length(walkers[k]->GetTransform().Position() - last[k]), 0.05f) << walkers[k]->Name();
    }
  }
}

TEST(PhysicsBodies, AWalkerKnockedBackMovesWithTheImpulseAndTheFloorStopsItsSlide) {
  // Knocked back against its walk after walking for a while. Thrown up, it flies with the impulse, plus its
  // walk when it keeps walking; pushed along the floor while it keeps walking, the floor's friction ends the
  // slide as it would for a body that does not walk, and then it walks on at its speed.
  RegisterWalker();
  constexpr float kWalk = 2.4f;  // m/s along +x
  constexpr float kBack = 3.5f;  // m/s the impulse gives, against the walk
  struct Case {
    const char* what;
    float up;  ///< m/s the impulse gives upward
    bool keepsWalking;
  };
  const Case cases[] = {{"thrown up, stops walking", 3.5f, false},
                        {"thrown up, walks on", 3.5f, true},
                        {"along the floor, walks on", 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SceneRunner run(Scene({Floor(), Character("A", {-6, 0.01f, 0}, {kWalk, 0, 0})}));
    run.AdvanceSeconds(2);
    auto* body = run.Get<RigidBody>("/A");
    if (!c.keepsWalking) run.Get<Walker>("/A")->SetEnabled(false);
    body->AddImpulse(Vec3{-kBack, c.up, 0} * 60.0f);
    EXPECT_NEAR(body->Velocity().x, -kBack, 0.05f);
    const Vec3 start = run.Find("/A")->GetTransform().Position();
    if (c.up > 0) {
      constexpr int kSteps = 15;  // 0.3 s in the air
      run.PhysicsSteps(kSteps);
      const Vec3 moved = run.Find("/A")->GetTransform().Position() - start;
      const float t = kSteps * World::kFixedDeltaTime;
      EXPECT_NEAR(moved.x, (-kBack + (c.keepsWalking ? kWalk : 0)) * t, 0.1f);
      EXPECT_NEAR(moved.y, c.up * t - 0.5f * 9.81f * t * t, 0.1f) << "thrown up, and falling";
      continue;
    }
    // Friction of 0.4 stops a 3.5 m/s slide in 0.9 s, after 1.6 m.
    run.AdvanceSeconds(1.2);
    const float slide = kBack * kBack / (2 * 0.4f * 9.81f);
    EXPECT_NEAR(run.Find("/A")->GetTransform().Position().x - start.x, kWalk * 1.2f - slide, 0.2f);
    const float x0 = run.Find("/A")->GetTransform().Position().x;
    run.AdvanceSeconds(1);
    EXPECT_NEAR(run.Find("/A")->GetTransform().Position().x - x0, kWalk, 0.1f * kWalk) << "walking again";
    EXPECT_LT(glm::length(Flat(body->Velocity())), 0.05f);
  }
}

}  // namespace
}  // namespace engine
