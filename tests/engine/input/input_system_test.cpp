// Queued input takes effect at the next frame's step 1; key edges last that one frame.

#include "engine/input/input_system.h"

#include <gtest/gtest.h>

#include "tests/support/scene_runner.h"

namespace engine {
namespace {

TEST(InputSystem, EventsApplyAtStepOneAndEdgesLastOneFrame) {
  testing::SceneRunner run;
  InputSystem& input = InputSystem::Of(run.GetWorld());
  input.QueueKey(Key::Space, true);
  input.QueuePointer({7, PointerPhase::Down, {10, 20}});
  input.QueuePointer({7, PointerPhase::Move, {30, 40}});
  EXPECT_FALSE(input.IsKeyHeld(Key::Space));  // nothing until the frame runs
  run.Frames(1);
  EXPECT_TRUE(input.IsKeyHeld(Key::Space));
  EXPECT_TRUE(input.WasKeyPressed(Key::Space));
  ASSERT_EQ(input.HeldPointers().size(), 1u);
  EXPECT_EQ(input.HeldPointers()[0].position, Vec2(30, 40));
  EXPECT_EQ(input.FrameEvents().size(), 2u);

  run.Frames(1);
  EXPECT_TRUE(input.IsKeyHeld(Key::Space));
  EXPECT_FALSE(input.WasKeyPressed(Key::Space));
  EXPECT_TRUE(input.FrameEvents().empty());

  input.QueueKey(Key::Space, false);
  input.QueuePointer({7, PointerPhase::Up, {30, 40}});
  input.QueueGamepadStick({3, -0.5f});  // clamped per axis
  run.Frames(1);
  EXPECT_TRUE(input.WasKeyReleased(Key::Space));
  EXPECT_TRUE(input.HeldPointers().empty());
  EXPECT_EQ(input.GamepadStick(), Vec2(1, -0.5f));
  EXPECT_FALSE(input.IsKeyHeld(Key::Count));  // not a key: no out-of-range read
}

}  // namespace
}  // namespace engine
