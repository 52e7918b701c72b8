// An 11-bone ragdoll dropped from a height comes to rest with its joints held; the same scene gives
// bit-identical poses in one process and in another one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/physics/box_collider.h"
#include "engine/physics/hinge_joint.h"
#include "engine/physics/joint.h"
#include "engine/physics/physics_world.h"
#include "tests/engine/physics/physics_test_util.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

using physics_test::Floor;
using physics_test::Scene;
using testing::SceneRunner;

TEST(PhysicsRagdoll, AJointAddedFromCodeTakesItsFramesFromTheFieldsSetAfterwards) {
  // Two boxes hinged together about x at the point between them, built from code: the joint is enabled by
  // AddComponent before its fields are set. Swung about the hinge and then changed to another anchor, the
  // boxes keep the pivot they were given each time.
  SceneRunner run;
  World& world = run.GetWorld();
  world.System<PhysicsWorld>().SetGravity({0, 0, 0});
  auto box = [&](const char* name, float y) {
    SceneObject* o = world.CreateObject(name);
    o->GetTransform().SetPosition({0, y, 0});
    o->AddComponent<RigidBody>();
    o->AddComponent<BoxCollider>()->SetSize({0.4f, 0.8f, 0.4f});
    return o;
  };
  SceneObject* upper = box("Upper", 3);
  SceneObject* lower = box("Lower", 2);
  auto* hinge = lower->AddComponent<HingeJoint>();
  hinge->connectedBody = upper->GetComponent<RigidBody>();
  hinge->anchor = {0, 0.5f, 0};
  hinge->axis = {1, 0, 0};
  hinge->lowerLimit = -170;
  hinge->upperLimit = 170;
  auto pivotGap = [&](const Vec3& onLower, const Vec3& onUpper) {
    return glm::length(lower->GetTransform().TransformPoint(onLower) -
                       upper->GetTransform().TransformPoint(onUpper));
  };
  run.PhysicsSteps(1);
  ASSERT_TRUE(hinge->Active());
  lower->GetComponent<RigidBody>()->SetVelocity({0, 0, 2});  // swings about the hinge
  upper->GetComponent<RigidBody>()->SetVelocity({2, 0, 0});  // and drags the pair along x
  for (int i = 0; i < 50; ++i) {
    run.PhysicsSteps(1);
    ASSERT_LT(pivotGap({0, 0.5f, 0}, {0, -0.5f, 0}), 0.03f) << "step " << i;
  }
  EXPECT_GT(std::abs(lower->GetTransform().Position().z - upper->GetTransform().Position().z), 0.2f)
      << "it swung";
  EXPECT_GT(upper->GetTransform().Position().x, 1.0f);
  // A new anchor: the joint takes the boxes as they are now, pivoting on the lower box's centre.
  hinge->anchor = {0, 0, 0};
  run.PhysicsSteps(1);
  const Vec3 onUpper = upper->GetTransform().InverseTransformPoint(lower->GetTransform().Position());
  for (int i = 0; i < 25; ++i) run.PhysicsSteps(1);
  EXPECT_LT(pivotGap({0, 0, 0}, onUpper), 0.03f);
}

TEST(PhysicsRagdoll, ABoneWhoseShapeHangsBelowItsJointSwingsDownAboutTheJoint) {
  // A thin 0.8 m capsule hanging below its object's origin, hinged to the world there and let go at 60°. Its
  // weight acts at the capsule's middle, so it swings down about the joint like a rod pendulum, reaching the
  // bottom after about a quarter of 2π·sqrt(2L / 3g) (longer at this amplitude), and the joint stays put.
  SceneRunner run(Scene({R"({"name": "Bone", "position": [0, 3, 0], "rotation": [0, 0, 60], "components": [
      {"type": "RigidBody", "angularDrag": 0},
      {"type": "CapsuleCollider", "radius": 0.04, "height": 0.8, "center": [0, -0.4, 0]},
      {"type": "HingeJoint", "axis": [0, 0, 1], "lowerLimit": -170, "upperLimit": 170}]})"}));
  const Transform& bone = run.Find("/Bone")->GetTransform();
  auto angle = [&] { return std::atan2(-bone.Up().x, bone.Up().y) * kRad2Deg; };
  EXPECT_NEAR(angle(), 60, 0.01f);
  float bottomAt = -1, lowest = 60;
  for (int i = 0; i < 50; ++i) {
    run.PhysicsSteps(1);
    ASSERT_LT(glm::length(bone.Position() - Vec3(0, 3, 0)), 0.01f) << "step " << i;
    if (bottomAt < 0 && angle() <= 0) bottomAt = static_cast<float>(i + 1) * 0.02f;
    lowest = std::min(lowest, angle());
  }
  const float quarter = 0.5f * kPi * std::sqrt(2 * 0.8f / (3 * 9.81f));
  EXPECT_GT(bottomAt, quarter * 0.9f);
  EXPECT_LT(bottomAt, quarter * 1.3f);
  EXPECT_LT(lowest, -50) << "swung through to the other side";
}

TEST(PhysicsRagdoll, DroppedFromAHeightComesToRestWithItsJointsHeld) {
  SceneRunner run(Scene({Floor(), physics_test::Ragdoll("Rig", 0, 4, 0, false)}));
  SceneObject* rig = run.Find("/Rig");
  std::vector<std::pair<Transform*, float>>
      bones;  // each bone with its rest distance from its parent's origin
  for (RigidBody* b : rig->GetComponentsInChildren<RigidBody>()) {
    bones.emplace_back(&b->GetTransform(), glm::length(b->GetTransform().LocalPosition()));
  }
  ASSERT_EQ(bones.size(), 11u);
  run.PhysicsSteps(1);
  for (Joint* j : rig->GetComponentsInChildren<Joint>()) EXPECT_TRUE(j->Active()) << j->Object().Path();

  float worstDrift = 0;
  for (int i = 0; i < 6 * 50; ++i) {
    run.PhysicsSteps(1);
    for (auto& [t, rest] : bones) {
      ASSERT_TRUE(IsFinite(t->Position()) && IsFinite(t->Rotation())) << t->Owner().Path();
      if (t->Parent() != &rig->GetTransform())
        worstDrift = std::max(worstDrift, std::abs(glm::length(t->LocalPosition()) - rest));
    }
  }
  EXPECT_LT(worstDrift, 0.1f);  // m: the joints held through the impact
  for (RigidBody* b : rig->GetComponentsInChildren<RigidBody>()) {
    SCOPED_TRACE(b->Object().Path());
    EXPECT_GT(b->GetTransform().Position().y, -0.05f);
    EXPECT_LT(glm::length(b->Velocity()), 0.1f);  // at rest
  }
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(PhysicsRagdoll, JointsOffWhileTheBonesAreKinematic) {
  SceneRunner run(Scene({Floor(), physics_test::Ragdoll("Rig", 0, 1, 0, true)}));
  run.PhysicsSteps(2);
  SceneObject* rig = run.Find("/Rig");
  for (Joint* j : rig->GetComponentsInChildren<Joint>()) EXPECT_FALSE(j->Active());
  for (RigidBody* b : rig->GetComponentsInChildren<RigidBody>()) b->SetKinematic(false);
  run.PhysicsSteps(1);
  for (Joint* j : rig->GetComponentsInChildren<Joint>()) EXPECT_TRUE(j->Active());
}

// ---- determinism ------------------------------------------------------------------------------------------

constexpr int kSteps = 200;
constexpr const char* kChildVariable = "BLASTYARD_PHYSICS_HASH_CHILD";

// A pile of boxes and balls and two ragdolls, one turning dynamic halfway, with a gravity change on the way.
std::uint64_t RunAndHash() {
  std::vector<std::string> objects{Floor()};
  for (int i = 0; i < 12; ++i) {
    const float x = static_cast<float>(i % 3) * 0.6f - 0.6f, y = 1 + static_cast<float>(i) * 0.7f;
    objects.push_back(R"({"name": "Piece", "position": [)" + std::to_string(x) + ", " + std::to_string(y) +
                      ", " + std::to_string(0.1f * static_cast<float>(i % 2)) +
                      R"(], "rotation": [10, 20, 30],
                       "components": [{"type": "RigidBody"}, {"type": )" +
                      (i % 2 ? std::string(R"("SphereCollider", "radius": 0.3})")
                             : R"("BoxCollider", "size": [0.5, 0.5, 0.5]})") +
                      "]}");
  }
  objects.push_back(physics_test::Ragdoll("Free", 2, 3, 0, false));
  objects.push_back(physics_test::Ragdoll("Frozen", -2, 3, 0, true));
  SceneRunner run(Scene(objects));
  std::uint64_t hash = 1469598103934665603ull;
  auto mix = [&](const float* values, int count) {
    for (int i = 0; i < count; ++i) {
      std::uint32_t bits;
      std::memcpy(&bits, &values[i], sizeof bits);
      hash = (hash ^ bits) * 1099511628211ull;
    }
  };
  for (int step = 0; step < kSteps; ++step) {
    if (step == kSteps / 2) {
      for (RigidBody* b : run.Find("/Frozen")->GetComponentsInChildren<RigidBody>()) b->SetKinematic(false);
      run.GetWorld().System<PhysicsWorld>().SetGravity({0, -18, 0});
    }
    run.PhysicsSteps(1);
  }
  for (RigidBody* b : run.GetWorld().FindComponents<RigidBody>()) {
    const Vec3 p = b->GetTransform().Position();
    const Quat q = b->GetTransform().Rotation();
    const float values[] = {p.x, p.y, p.z, q.w, q.x, q.y, q.z};
    mix(values, 7);
  }
  return hash;
}

// Run by the parent test in a second process: prints the hash for it to read.
TEST(PhysicsDeterminism, ChildPrintsHash) {
  if (std::getenv(kChildVariable) == nullptr) GTEST_SKIP() << "runs only as the second process";
  std::printf("physics-hash %llu\n", static_cast<unsigned long long>(RunAndHash()));
}

TEST(PhysicsDeterminism, BitIdenticalPosesTwiceInOneProcessAndInAnother) {
  const std::uint64_t first = RunAndHash();
  EXPECT_EQ(RunAndHash(), first);

  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  const std::string command = std::string(kChildVariable) + "=1 '" + self +
                              "' --gtest_filter=PhysicsDeterminism.ChildPrintsHash 2>/dev/null";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  char line[256];
  unsigned long long other = 0;
  bool found = false;
  while (std::fgets(line, sizeof line, child) != nullptr) {
    if (std::sscanf(line, "physics-hash %llu", &other) == 1) found = true;
  }
  EXPECT_EQ(pclose(child), 0);
  ASSERT_TRUE(found) << "the second process printed no hash";
  EXPECT_EQ(other, first);
}

}  // namespace
}  // namespace engine
