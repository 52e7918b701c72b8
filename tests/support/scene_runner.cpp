#include "tests/support/scene_runner.h"

#include <gtest/gtest.h>

#include "engine/base/random.h"
#include "engine/core/type_registry.h"
#include "engine/registration.h"

namespace engine::testing {

SceneRunner::SceneRunner(std::string_view sceneJson, std::uint64_t seed) {
  RegisterEngineTypes(TypeRegistry::Global());
  Random::Global().Seed(seed);
  Status s = world_.LoadSceneText(sceneJson, "test");
  EXPECT_TRUE(s.Ok()) << s.ErrorMessage();
}

SceneRunner::~SceneRunner() = default;

void SceneRunner::Frames(int count) {
  for (int i = 0; i < count; ++i) world_.Frame(World::kHeadlessFrameTime);
}

void SceneRunner::AdvanceSeconds(double seconds) {
  const double end = world_.Time() + seconds - 1e-9;
  while (world_.Time() < end) world_.Frame(World::kHeadlessFrameTime);
}

void SceneRunner::PhysicsSteps(int steps) {
  const std::uint64_t end = world_.PhysicsStepCount() + static_cast<std::uint64_t>(steps);
  while (world_.PhysicsStepCount() < end) world_.Frame(World::kHeadlessFrameTime);
}

SceneObject* SceneRunner::Find(std::string_view path) const { return world_.FindByPath(path); }

void SceneRunner::ReportMissing(std::string_view path) const {
  ADD_FAILURE() << "no such object or component at " << path << "\nlog:\n" << log_.Dump();
}

}  // namespace engine::testing
