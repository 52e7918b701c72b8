// The world's teardown frees children before their parents, though its object list need not be in that order
// (an object made later, or a destruction's swap, puts a parent behind its children): a collider's destructor
// rebuilds its body and walks the transforms of the body's other parts. A read of a freed parent shows under
// the sanitizers.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

TEST(WorldTeardown, ChildrenGoBeforeAParentCreatedAfterThem) {
  std::optional<testing::SceneRunner> run;
  run.emplace(R"({"objects": [
    {"name": "Body", "position": [0, 3, 0], "components": [{"type": "RigidBody"}], "children": [
      {"name": "A", "position": [1, 0, 0], "components": [{"type": "BoxCollider"}]},
      {"name": "B", "position": [-1, 0, 0], "components": [{"type": "BoxCollider"}]}]}]})");
  World& world = run->GetWorld();
  // A middle object created last, so it sits at the back of the object list, above both parts.
  SceneObject* mid = world.CreateObject("Mid", run->Find("/Body"));
  mid->GetTransform().SetLocalRotation(glm::angleAxis(0.5f, Vec3(0, 1, 0)));
  ASSERT_TRUE(run->Find("/Body/A")->GetTransform().SetParent(&mid->GetTransform()));
  ASSERT_TRUE(run->Find("/Body/B")->GetTransform().SetParent(&mid->GetTransform()));
  run->PhysicsSteps(3);
  ASSERT_NE(run->Find("/Body/Mid/A"), nullptr);
  EXPECT_LT(run->Get<RigidBody>("/Body")->GetTransform().Position().y, 3);  // the parts make one falling body
  run.reset();
}

}  // namespace
}  // namespace engine
