// Sphere overlap and ray cast with layer masks, on one small scene: a character on layer 8 with a bone on
// layer 9 beside it, a wall on layer 10 between it and a target on layer 8, a trigger on layer 12.
#include <gtest/gtest.h>

#include <limits>

#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_util.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

using testing::SceneRunner;

constexpr const char* kScene = R"({"objects": [
  {"name": "Character", "layer": 8, "components": [{"type": "RigidBody", "isKinematic": true},
     {"type": "CapsuleCollider", "radius": 0.5, "height": 2}],
   "children": [{"name": "Bone", "layer": 9, "position": [1.5, 0, 0], "components": [
     {"type": "RigidBody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.3}]}]},
  {"name": "Wall", "layer": 10, "position": [0, 0, 3], "components": [{"type": "BoxCollider", "size": [4, 4, 1]}]},
  {"name": "Target", "layer": 8, "position": [0, 0, 6], "components": [{"type": "BoxCollider", "size": [1, 1, 1]}]},
  {"name": "Zone", "layer": 12, "position": [-4, 0, 0], "components": [
     {"type": "SphereCollider", "radius": 1, "isTrigger": true}]}
]})";

// Joins the names with commas in the order given, without sorting, so a comparison also checks the
// order of the results. An empty list gives "".
std::string Names(const std::vector<Collider*>& found) {
  std::string s;
  for (const Collider* c : found) s += (s.empty() ? "" : ",") + c->Object().Name();
  return s;
}

// ORs one bit pattern per layer into a default mask; naming a layer twice changes nothing.
LayerMask Layers(std::initializer_list<int> layers) {
  LayerMask m;
  for (int l : layers) m.bits |= LayerMask::Of(l).bits;
  return m;
}

TEST(PhysicsQueries, OverlapSphere) {
  struct Case {
    const char* what;
    Vec3 center;
    float radius;
    LayerMask mask;
    const char* found;  ///< names, in the colliders' creation order
  };
  // The radii are chosen against the gaps. From x = 2.5, a radius of 0.8 reaches x = 1.7, inside
  // the bone but well short of the capsule's side at 0.5. From z = 1.5, the bone's centre is about
  // 2.12 away and its surface 1.82, within 2.2; the wall's face is 1 away, while the target (4)
  // and the zone (about 3.27) stay out of reach.
  const Case cases[] = {
      {"inside the capsule", {0, 0, 0}, 0.2f, LayerMask::All(), "Character"},
      {"outside everything", {0, 0, -10}, 1, LayerMask::All(), ""},
      {"only one bone inside the radius", {2.5f, 0, 0}, 0.8f, LayerMask::All(), "Bone"},
      {"everything near, in creation order", {0, 0, 1.5f}, 2.2f, LayerMask::All(), "Character,Bone,Wall"},
      {"the mask keeps the bone's layer only", {0, 0, 1.5f}, 2.2f, Layers({9}), "Bone"},
      {"triggers are found", {-3.5f, 0, 0}, 0.2f, LayerMask::All(), "Zone"},
      {"an empty mask finds nothing", {0, 0, 0}, 3, LayerMask{}, ""},
  };
  SceneRunner run(kScene);
  PhysicsWorld& physics = run.GetWorld().System<PhysicsWorld>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Names(physics.OverlapSphere(c.center, c.radius, c.mask)), c.found);
  }
}

TEST(PhysicsQueries, Raycast) {
  struct Case {
    const char* what;
    Vec3 origin, direction;
    float maxDistance;
    LayerMask mask;
    const char* hit;  ///< "" for a miss
    float distance;   ///< m, when hit
  };
  // Distances run from the origin to the first face met: 2.5 to the wall from z = 0, and 5.5 - 3 =
  // 2.5 to the target from inside the wall. A reach of 2 stops short of the wall. The ray from z =
  // 10 meets the target's far face at 6.5, so 3.5 is in metres and not in multiples of the
  // length-5 direction.
  const Case cases[] = {
      {"an obstacle between", {0, 0, 0}, {0, 0, 1}, 6, Layers({10}), "Wall", 2.5f},
      {"an obstacle beyond the target", {0, 0, 0}, {0, 0, 1}, 2, Layers({10}), "", 0},
      {"starting inside the wall, it does not count", {0, 0, 3}, {0, 0, 1}, 6, Layers({10}), "", 0},
      {"starting inside the wall, the target behind", {0, 0, 3}, {0, 0, 1}, 6, Layers({8}), "Target", 2.5f},
      {"a mask without the target's layer", {0, 0, 4}, {0, 0, 1}, 6, Layers({12}), "", 0},
      {"direction need not be unit length", {0, 0, 10}, {0, 0, -5}, 6, LayerMask::All(), "Target", 3.5f},
      {"a zero direction hits nothing", {0, 0, 10}, {0, 0, 0}, 6, LayerMask::All(), "", 0},
  };
  SceneRunner run(kScene);
  PhysicsWorld& physics = run.GetWorld().System<PhysicsWorld>();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaycastHit hit;
    const bool any = physics.Raycast(c.origin, c.direction, c.maxDistance, c.mask, &hit);
    // The collider is read only after a hit; a miss becomes "", which is how the table writes it.
    EXPECT_EQ(any ? hit.collider->Object().Name() : std::string(), c.hit);
    if (any) {
      EXPECT_NEAR(hit.distance, c.distance, 0.01f);
    }
  }
}

TEST(PhysicsQueries, BadNumbersAreRefusedWithAWarning) {
  SceneRunner run(kScene);
  PhysicsWorld& physics = run.GetWorld().System<PhysicsWorld>();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // NaN fails every ordered comparison, so a plain "radius < 0" style of check would let it
  // through; the centre and the direction are therefore tried with it as well as a negative
  // radius.
  EXPECT_TRUE(physics.OverlapSphere({nan, 0, 0}, 1).empty());
  EXPECT_TRUE(physics.OverlapSphere({0, 0, 0}, -1).empty());
  EXPECT_FALSE(physics.Raycast({0, 0, 0}, {0, nan, 1}, 5));
  // One warning for each of the three refused calls. The count is taken before the infinite ray
  // below, which is a valid query.
  EXPECT_EQ(run.Log().Count(LogLevel::Warning), 3);
  // An infinite reach is a long ray, not an error.
  EXPECT_TRUE(physics.Raycast({0, 0, -50}, {0, 0, 1}, std::numeric_limits<float>::infinity()));
}

TEST(PhysicsQueries, CollidersOfAChildJoinTheParentsBody) {
  SceneRunner run(R"({"objects": [
    {"name": "Barrel", "position": [0, 5, 0], "layer": 3, "components": [{"type": "RigidBody"}],
     "children": [{"name": "Top", "position": [0, 0.5, 0], "components": [{"type": "SphereCollider", "radius": 0.3}]},
                  {"name": "Bottom", "position": [0, -0.5, 0], "components": [{"type": "SphereCollider", "radius": 0.3}]}]}
  ]})");
  // The barrel has no collider of its own. Top spans y 5.2 to 5.8 and Bottom 4.2 to 4.8, so the
  // small sphere at 5.5 can touch only Top, and a ray going up from the ground meets Bottom first.
  PhysicsWorld& physics = run.GetWorld().System<PhysicsWorld>();
  // Each child collider is found on its own, and both carry the barrel's body.
  const auto top = physics.OverlapSphere({0, 5.5f, 0}, 0.1f);
  // An assertion, not an expectation: top[0] on the next line needs a non-empty result.
  ASSERT_EQ(Names(top), "Top");
  EXPECT_EQ(top[0]->AttachedRigidBody(), run.Get<RigidBody>("/Barrel"));
  RaycastHit hit;
  ASSERT_TRUE(physics.Raycast({0, 0, 0}, {0, 1, 0}, 10, LayerMask::All(), &hit));
  EXPECT_EQ(hit.collider->Object().Name(), "Bottom");
  EXPECT_EQ(hit.body, run.Get<RigidBody>("/Barrel"));
  // The compound falls as one body.
  run.AdvanceSeconds(0.5);
  // The children start 1 m apart and must stay so; colliders simulated as separate bodies would be
  // free to drift.
  EXPECT_NEAR(run.Find("/Barrel/Top")->GetTransform().Position().y -
                  run.Find("/Barrel/Bottom")->GetTransform().Position().y,
              1.0f, 1e-4f);
  // Half a second of free fall at 9.81 covers about 1.2 m, taking the barrel from 5 to roughly
  // 3.8.
  EXPECT_LT(run.Find("/Barrel")->GetTransform().Position().y, 4.0f);
}

// Ghost and Ball differ in layer and place only, so Ball is the control: it shows that the floor
// still stops a layer whose pair was left alone. They start 2 m apart in x and do not meet.
TEST(PhysicsQueries, CollisionMatrixFromCode) {
  SceneRunner run(R"({"objects": [
    {"name": "Floor", "layer": 2, "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [10, 1, 10]}]},
    {"name": "Ghost", "layer": 5, "position": [0, 1, 0], "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]},
    {"name": "Ball", "layer": 6, "position": [2, 1, 0], "components": [{"type": "RigidBody"}, {"type": "SphereCollider"}]}
  ]})");
  // Set before the first step, so Ghost never gets a contact with the floor under the old matrix.
  run.GetWorld().System<PhysicsWorld>().SetLayerCollision(5, 2, false);
  run.AdvanceSeconds(1.5);
  EXPECT_LT(run.Find("/Ghost")->GetTransform().Position().y, -2.0f);  // passed through the floor
  // The floor's top is at -0.5 + 0.5 = 0, so the ball's centre rests one radius above it.
  EXPECT_NEAR(run.Find("/Ball")->GetTransform().Position().y, 0.5f, 0.02f);
  // Asked with the layers swapped from the call that set them: the pair has no order.
  EXPECT_FALSE(run.GetWorld().System<PhysicsWorld>().Matrix().Collide(2, 5));
}

}  // namespace
}  // namespace engine
