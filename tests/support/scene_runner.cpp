/*
 * Drives a World through headless frames for tests and turns failures into gtest results. The
 * frame, time, physics and key helpers all advance through Step, which runs one frame and then
 * validates the world. The constructor must load a scene before frames mean anything, and
 * LoadLevel swaps in another within the same world.
 */
#include "tests/support/scene_runner.h"

#include <gtest/gtest.h>

#include "engine/base/random.h"
#include "engine/core/type_registry.h"
#include "engine/input/input_system.h"
#include "engine/registration.h"
#include "engine/scene/content.h"

namespace engine::testing {

SceneRunner::SceneRunner(std::string_view sceneJson, std::uint64_t seed, Content* content) {
  RegisterEngineTypes(TypeRegistry::Global());
  // The random source is global, so constructing another runner also restarts the sequence for
  // this one.
  Random::Global().Seed(seed);
  world_.SetContent(content);
  Status s = world_.LoadSceneText(sceneJson, "test");
  EXPECT_TRUE(s.Ok()) << s.ErrorMessage();
}

SceneRunner::~SceneRunner() = default;

::testing::AssertionResult SceneRunner::LoadLevel(std::string_view name, int frames) {
  const BuildEntry* level = world_.GetContent().FindScene(name);
  if (level == nullptr) return ::testing::AssertionFailure() << "no level " << name << " in the build list";
  const Status s = world_.LoadSceneFile(level->path, level->index);
  if (!s.Ok())
    return ::testing::AssertionFailure() << "level " << name << " did not load: " << s.ErrorMessage();
  Frames(frames);
  return ::testing::AssertionSuccess();
}

void SceneRunner::Frames(int count) {
  for (int i = 0; i < count; ++i) Step();
}

void SceneRunner::AdvanceSeconds(double seconds) {
  // The small margin absorbs rounding in summed frame times: 0.5 s should take 30 frames, not a
  // 31st because the sum fell just short.
  const double end = world_.Time() + seconds - 1e-9;
  while (world_.Time() < end) Step();
}

void SceneRunner::PressKey(Key key) {
  InputSystem& input = InputSystem::Of(world_);
  input.QueueKey(key, true);
  // This frame must run between press and release, so that the world sees the key held.
  Frames(1);
  input.QueueKey(key, false);
  Frames(1);
}

void SceneRunner::PhysicsSteps(int steps) {
  // The target is checked only between frames, so a frame running several steps can pass it.
  const std::uint64_t end = world_.PhysicsStepCount() + static_cast<std::uint64_t>(steps);
  while (world_.PhysicsStepCount() < end) Step();
}

void SceneRunner::Step() {
  world_.Frame(World::kHeadlessFrameTime);
  // Later frames still run, but skip validation.
  if (reportedInvalid_) return;
  const std::vector<std::string> faults = world_.Validate();
  if (faults.empty()) return;
  reportedInvalid_ = true;  // once per runner: later frames only repeat it
  std::string all;
  for (const std::string& f : faults) all += "  " + f + "\n";
  ADD_FAILURE() << "the world's bookkeeping is broken after frame " << world_.FrameCount() << ":\n" << all;
}

SceneObject* SceneRunner::Find(std::string_view path) const { return world_.FindByPath(path); }

void SceneRunner::ReportMissing(std::string_view path) const {
  ADD_FAILURE() << "no such object or component at " << path << "\nlog:\n" << log_.Dump();
}

}  // namespace engine::testing
