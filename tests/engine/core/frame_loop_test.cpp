// The clock and the order of one frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

// Shared by the components, the system and the tests of this process, so a test clears what it
// reads before the frames it measures.
std::vector<std::string> gOrder;
std::vector<float> gStepDeltas;

class Clocked : public Component {
 public:
  void OnPhysicsStep() override {
    gOrder.push_back("step");
    gStepDeltas.push_back(GetWorld().DeltaTime());
  }
  void OnFrame() override { gOrder.push_back("frame"); }
  void OnAfterFrame() override { gOrder.push_back("after"); }
  // Never finishes: each frame it resumes once in the sequence phase and once at the end of the
  // frame.
  Sequence Waits() {
    for (;;) {
      co_await NextFrame{};
      gOrder.push_back("sequence");
      co_await EndOfFrame{};
      gOrder.push_back("end of frame");
    }
  }
};

// A system that records the phases it is called in.
class PhaseRecorder : public EngineSystem {
 public:
  using EngineSystem::EngineSystem;
  void OnInput() override { gOrder.push_back("input"); }
  void OnPhysicsStep(float) override { gOrder.push_back("physics"); }
  void OnTweens() override { gOrder.push_back("tweens"); }
  void OnAnimate() override { gOrder.push_back("animate"); }
  void OnCameras() override { gOrder.push_back("cameras"); }
  void OnRender() override { gOrder.push_back("render"); }
};

TEST(FrameLoop, PhasesRunInContractOrder) {
  TypeRegistry::Global().Register<Clocked>("Clocked");
  testing::SceneRunner run(R"({"objects": [{"name": "C", "components": [{"type": "Clocked"}]}]})");
  World& w = run.GetWorld();
  // Asking for the system is what adds it to the world; the result is not needed.
  w.System<PhaseRecorder>();
  auto* c = run.Get<Clocked>("/C");
  c->StartSequence(c->Waits(), "Waits");
  // Lets the sequence get into its loop before the recording starts.
  run.Frames(1);
  gOrder.clear();
  // The 1/60 s frame before was too short for a step, and 0.0167 + 0.02 = 0.0367 s stays below two
  // steps.
  w.Frame(0.02);  // exactly one physics step
  EXPECT_EQ(gOrder, (std::vector<std::string>{"input", "step", "physics", "frame", "sequence", "tweens",
                                              "animate", "after", "cameras", "render", "end of frame"}));
}

TEST(FrameLoop, FiftyStepsASecondAtSixtyFrames) {
  TypeRegistry::Global().Register<Clocked>("Clocked");
  testing::SceneRunner run(R"({"objects": [{"name": "C", "components": [{"type": "Clocked"}]}]})");
  World& w = run.GetWorld();
  gStepDeltas.clear();
  // 10 s / 0.02 s = 500 steps, so some frames run no step and the remainder has to carry over
  // without drifting.
  run.Frames(600);  // 10 s of 1/60 frames
  EXPECT_EQ(w.PhysicsStepCount(), 500u);
  EXPECT_NEAR(w.Time(), 10.0, 1e-9);
  for (float d : gStepDeltas) ASSERT_FLOAT_EQ(d, 0.02f);  // DeltaTime inside a step is the step
  // Outside the steps DeltaTime is the frame's own again.
  EXPECT_FLOAT_EQ(w.DeltaTime(), 1.0f / 60.0f);
}

TEST(FrameLoop, LongFramesAreClampedAndTimeScaleApplies) {
  testing::SceneRunner run;
  World& w = run.GetWorld();
  const double before = w.Time();
  const std::uint64_t steps = w.PhysicsStepCount();
  w.Frame(5.0);  // a hitch: at most 0.3333 s of game time and of steps
  EXPECT_NEAR(w.Time() - before, World::kMaximumDeltaTime, 1e-9);
  // 0.3333 / 0.02 = 16.7, and only whole steps run.
  EXPECT_EQ(w.PhysicsStepCount() - steps, 16u);
  w.SetTimeScale(0.5f);
  w.Frame(0.1);
  EXPECT_NEAR(w.DeltaTime(), 0.05f, 1e-6f);
  // At scale 0 a frame can still be run, but it adds no game time and therefore no steps.
  w.SetTimeScale(0);
  const std::uint64_t frozen = w.PhysicsStepCount();
  w.Frame(0.1);
  EXPECT_EQ(w.PhysicsStepCount(), frozen);
  EXPECT_EQ(w.DeltaTime(), 0.0f);
}

}  // namespace
}  // namespace engine
