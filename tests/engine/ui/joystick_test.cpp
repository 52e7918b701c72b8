// The floating joystick through the real frame loop: touch, ownership, keyboard and gamepad, inactive
// objects.

#include "engine/ui/joystick.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_driver.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

/// Counts the clicks of the button beside the stick.
class Clicks final : public Component {
 public:
  int count = 0;
  void Add() { ++count; }
};

// The stick's region is the lower half of the canvas; its base is 300 wide (radius 150 canvas units). A
// button sits at the top of the canvas.
constexpr const char* kScene = R"({"objects": [
  {"name": "Clicks", "components": [{"type": "Clicks"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Stick", "components": [
      {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 0.5], "sizeDelta": [0, 0]},
      {"type": "Joystick", "background": "/Canvas/Stick/Base:RectTransform", "handle": "/Canvas/Stick/Base/Knob:RectTransform"}],
     "children": [{"name": "Base", "components": [{"type": "RectTransform", "sizeDelta": [300, 300]}, {"type": "Image"}],
       "children": [{"name": "Knob", "components": [{"type": "RectTransform", "sizeDelta": [120, 120]}, {"type": "Image"}]}]}]},
    {"name": "Pause", "components": [
      {"type": "RectTransform", "anchoredPosition": [0, 700]}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "/Clicks:Clicks", "operation": "Add"}]}]}
  ]}
]})";

class JoystickTest : public ::testing::Test {
 protected:
  void SetUp() override { TypeRegistry::Global().Register<Clicks>("Clicks").Operation("Add", &Clicks::Add); }
};

void ExpectVec(Vec2 actual, Vec2 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
}

TEST_F(JoystickTest, TouchDirectionIsOffsetOverRadiusClampedToOne) {
  testing::SceneRunner run(kScene);
  UiDriver ui(run.GetWorld());
  auto* stick = run.Get<Joystick>("/Canvas/Stick");
  SceneObject* base = run.Find("/Canvas/Stick/Base");
  EXPECT_EQ(stick->Direction(), Vec2(0));
  EXPECT_FALSE(base->ActiveSelf());  // hidden at rest

  const Vec2 press{300, 400};
  ui.Press(press);
  run.Frames(1);
  EXPECT_TRUE(base->ActiveSelf());
  EXPECT_NEAR(glm::distance(base->GetComponent<RectTransform>()->CanvasPivot(), press), 0, 1e-3f);
  EXPECT_EQ(stick->Direction(), Vec2(0));  // pressed but not moved: still exactly zero

  struct Drag {
    Vec2 offset;    ///< canvas units from the press
    Vec2 expected;  ///< direction
  };
  const Drag drags[] = {
      {{30, 0}, {0.2f, 0}},         // a slight deflection is proportional
      {{-90, 120}, {-0.6f, 0.8f}},  // exactly one radius: length 1
      {{0, -600}, {0, -1}},         // beyond the rim: clamped to length 1
  };
  for (const Drag& d : drags) {
    ui.Drag(press + d.offset);
    run.Frames(1);
    ExpectVec(stick->Direction(), d.expected);
  }
  auto* knob = run.Get<RectTransform>("/Canvas/Stick/Base/Knob");
  ExpectVec(knob->anchoredPosition, {0, -150});

  ui.Release(press);
  run.Frames(1);
  EXPECT_EQ(stick->Direction(), Vec2(0));
  EXPECT_FALSE(base->ActiveSelf());
}

TEST_F(JoystickTest, OnePointerOwnsTheStickAndASecondFingerPressesButtons) {
  testing::SceneRunner run(kScene);
  UiDriver ui(run.GetWorld());
  auto* stick = run.Get<Joystick>("/Canvas/Stick");
  ui.Press({300, 400}, 1);
  ui.Drag({450, 400}, 1);
  ui.Press({700, 300}, 2);  // a second finger in the region does not take the stick over
  ui.Drag({700, 100}, 2);
  ui.Press({540, 1660}, 3);  // a third finger taps the button meanwhile
  ui.Release({540, 1660}, 3);
  run.Frames(1);
  ExpectVec(stick->Direction(), {1, 0});
  EXPECT_EQ(stick->OwnerPointer(), std::optional<std::int64_t>(1));
  EXPECT_EQ(run.Get<Clicks>("/Clicks")->count, 1);
  ui.Release({700, 100}, 2);  // the other finger leaving changes nothing
  run.Frames(1);
  ExpectVec(stick->Direction(), {1, 0});
}

TEST_F(JoystickTest, InactiveStickReportsZeroAndTakesNoTouches) {
  testing::SceneRunner run(kScene);
  UiDriver ui(run.GetWorld());
  auto* stick = run.Get<Joystick>("/Canvas/Stick");
  ui.Press({300, 400});
  ui.Drag({450, 400});
  run.Frames(1);
  ExpectVec(stick->Direction(), {1, 0});

  stick->Object().SetActive(false);  // the game hides the stick while held: the press ends
  EXPECT_EQ(stick->Direction(), Vec2(0));
  ui.HoldJoystick({0, 1});
  EXPECT_EQ(stick->Direction(), Vec2(0));
  ui.ReleaseJoystick();
  stick->Object().SetActive(true);
  ui.Drag({450, 500});  // the old finger does not own it again
  run.Frames(1);
  EXPECT_EQ(stick->Direction(), Vec2(0));
  EXPECT_FALSE(stick->IsHeld());
}

TEST_F(JoystickTest, KeyboardGamepadAndScriptedHold) {
  testing::SceneRunner run(kScene);
  auto* stick = run.Get<Joystick>("/Canvas/Stick");
  InputSystem& input = InputSystem::Of(run.GetWorld());
  input.QueueKey(Key::W, true);
  input.QueueKey(Key::Right, true);
  run.Frames(1);
  ExpectVec(stick->Direction(), Vec2(1, 1) / std::sqrt(2.0f));  // diagonal, normalised
  input.QueueKey(Key::W, false);
  input.QueueKey(Key::Right, false);
  input.QueueGamepadStick({0.1f, 0});  // inside the dead zone
  run.Frames(1);
  EXPECT_EQ(stick->Direction(), Vec2(0));
  input.QueueGamepadStick({0, -1});
  run.Frames(1);
  ExpectVec(stick->Direction(), {0, -1});
  input.QueueGamepadStick({0, 0});
  run.Frames(1);
  EXPECT_EQ(stick->Direction(), Vec2(0));

  UiDriver ui(run.GetWorld());
  EXPECT_TRUE(ui.HoldJoystick({3, 4}));  // clamped to length 1
  ExpectVec(stick->Direction(), {0.6f, 0.8f});
  EXPECT_TRUE(ui.ReleaseJoystick());
  EXPECT_EQ(stick->Direction(), Vec2(0));
}

}  // namespace
}  // namespace engine
