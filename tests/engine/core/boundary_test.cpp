// The callback boundary: a missing reference is content's fault and the frame goes on; any other exception,
// or a frame started from inside a frame, is a programming error that stops a debug build at once. A release
// build logs the exception and goes on.
#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/core/world.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

class Throws final : public Component {
 public:
  int frames = 0;
  void OnFrame() override {
    ++frames;
    throw std::out_of_range("slot 7 of 3");
  }
};

class StartsAFrame final : public Component {
 public:
  void OnFrame() override { GetWorld().Frame(World::kHeadlessFrameTime); }
};

TEST(Boundary, AnExceptionOtherThanAMissingReferenceIsAProgrammingError) {
  testing::SceneRunner run;
  auto* thrower = run.GetWorld().CreateObject("Thrower")->AddComponent<Throws>();
#ifdef ENGINE_ASSERTS
  EXPECT_DEATH(run.Frames(1), "an exception other than MissingReference left a component callback");
  (void)thrower;
#else
  run.Frames(2);
  EXPECT_EQ(thrower->frames, 2) << "the frame goes on";
  EXPECT_EQ(run.Log().Count(LogLevel::Error), 2);
  EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "exception in")) << run.Log().Dump();
  EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "slot 7 of 3")) << run.Log().Dump();
#endif
}

#ifdef ENGINE_ASSERTS
TEST(Boundary, AFrameStartedFromInsideAFrameStops) {
  testing::SceneRunner run;
  run.GetWorld().CreateObject("Nested")->AddComponent<StartsAFrame>();
  EXPECT_DEATH(run.Frames(1), "World::Frame called from inside a frame");
}
#endif

}  // namespace
}  // namespace engine
