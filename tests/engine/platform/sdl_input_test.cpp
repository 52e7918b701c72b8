// SDL events as the window delivers them, into the engine's input state after the next frame's step 1.
// Built only where the build has SDL (not with BLASTYARD_HEADLESS_ONLY).
#ifdef BLASTYARD_HAS_SDL
#include "engine/platform/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

#include "engine/input/input_system.h"
#include "engine/ui/ui_observer.h"
#include "engine/ui/ui_system.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

// A high-DPI window: 270 x 480 points showing 540 x 960 pixels.
const Vec2 kWindow{270, 480};
// Twice the window on each axis, so a point scales by 2, and y is then counted from the bottom:
// 960 - 2y.
const Vec2 kDrawable{540, 960};

// SDL_Event is a union in which motion and button events are laid out differently, so the position
// must go into the member that matches the type. Coordinates are window points from the top left.
// `which` names the mouse; SDL_TOUCH_MOUSEID marks an event that SDL made from a touch.
SDL_Event Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
    e.motion.which = which;
  } else {
    e.button.x = x;
    e.button.y = y;
    e.button.which = which;
    e.button.button = SDL_BUTTON_LEFT;
  }
  return e;
}

// Unlike the mouse, SDL gives finger positions as fractions of the window, 0 to 1 from the top
// left, so they scale by the drawable size alone.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

// Members are initialised in the order declared, so run_ must stay above input_, which is taken
// from its world. sdl_ and pump_ live through a whole test, so state carries from one Feed to the
// next.
class SdlInputTest : public ::testing::Test {
 protected:
  // Hands the events over in order, then runs one frame; the input state is read only after that
  // frame. Events in one call therefore share a frame, and those of separate calls do not.
  void Feed(std::initializer_list<SDL_Event> events) {
    for (const SDL_Event& e : events) sdl_.Handle(e, input_, kWindow, kDrawable, pump_);
    run_.Frames(1);
  }
  testing::SceneRunner run_;
  InputSystem& input_ = InputSystem::Of(run_.GetWorld());
  SdlInput sdl_;
  SdlInput::Pump pump_;
};

TEST_F(SdlInputTest, MousePressBecomesAPointerInDrawablePixelsFromTheBottomLeft) {
  Feed({Mouse(SDL_MOUSEBUTTONDOWN, 10, 20)});
  ASSERT_EQ(input_.HeldPointers().size(), 1u);
  EXPECT_EQ(input_.HeldPointers()[0].id, kMousePointer);
  // x is 10 * 2 = 20 and y is 960 - 20 * 2 = 920.
  EXPECT_EQ(input_.HeldPointers()[0].position, Vec2(20, 920));
  Feed({Mouse(SDL_MOUSEMOTION, 100, 240), Mouse(SDL_MOUSEBUTTONUP, 100, 240)});
  // Two events, not three: the press belonged to the frame before. The release ends the hold in
  // this frame but is still listed.
  ASSERT_EQ(input_.FrameEvents().size(), 2u);
  EXPECT_EQ(input_.FrameEvents()[0].phase, PointerPhase::Move);
  EXPECT_EQ(input_.FrameEvents()[0].position, Vec2(200, 480));
  EXPECT_TRUE(input_.HeldPointers().empty());
}

TEST_F(SdlInputTest, FingersAreSeparatePointersAndTheirMouseEchoesAreDropped) {
  // The mouse event lies where finger 3 is, as 0.25 * 270 is about 67 and 0.75 * 480 is 360. Were
  // it not dropped, it would show up as a third held pointer.
  Feed({Finger(SDL_FINGERDOWN, 3, 0.25f, 0.75f), Finger(SDL_FINGERDOWN, 7, 0.5f, 0.5f),
        Mouse(SDL_MOUSEBUTTONDOWN, 67, 360, SDL_TOUCH_MOUSEID)});
  ASSERT_EQ(input_.HeldPointers().size(), 2u);
  EXPECT_EQ(input_.HeldPointers()[0].id, 3);
  // 0.25 * 540 = 135, and 960 - 0.75 * 960 = 240.
  EXPECT_EQ(input_.HeldPointers()[0].position, Vec2(135, 240));
  EXPECT_EQ(input_.HeldPointers()[1].id, 7);
  Feed({Finger(SDL_FINGERUP, 3, 0.25f, 0.75f)});
  ASSERT_EQ(input_.HeldPointers().size(), 1u);
  EXPECT_EQ(input_.HeldPointers()[0].id, 7);
}

TEST_F(SdlInputTest, KeysTheEngineNamesAndTheControllerStick) {
  SDL_Event down{}, repeat{}, unknown{}, axisX{}, axisY{};
  down.type = SDL_KEYDOWN;
  down.key.keysym.scancode = SDL_SCANCODE_D;
  // Copied once the type and scancode are set, so the two events differ in the repeat flag alone.
  repeat = down;
  repeat.key.repeat = 1;
  unknown.type = SDL_KEYDOWN;
  unknown.key.keysym.scancode = SDL_SCANCODE_F7;
  axisX.type = axisY.type = SDL_CONTROLLERAXISMOTION;
  axisX.caxis.axis = SDL_CONTROLLER_AXIS_LEFTX;
  axisX.caxis.value = 32767;
  axisY.caxis.axis = SDL_CONTROLLER_AXIS_LEFTY;
  axisY.caxis.value = -32768;  // pushed away from the player: up
  Feed({down, repeat, unknown, axisX, axisY});
  EXPECT_TRUE(input_.IsKeyHeld(Key::D));
  EXPECT_TRUE(input_.WasKeyPressed(Key::D));
  // SDL's axis range is lopsided, -32768 to 32767, yet both ends must give exactly 1: dividing by
  // 32767 alone would make y slightly more than 1, and by 32768 would leave x slightly less. y
  // also changes sign, since SDL counts down as positive.
  EXPECT_EQ(input_.GamepadStick(), Vec2(1, 1));
  SDL_Event up = down;
  up.type = SDL_KEYUP;
  Feed({up});
  EXPECT_FALSE(input_.IsKeyHeld(Key::D));
}

TEST_F(SdlInputTest, ClosingTheWindowAsksToQuit) {
  SDL_Event close{};
  close.type = SDL_WINDOWEVENT;
  close.window.event = SDL_WINDOWEVENT_CLOSE;
  Feed({close});
  // The request comes out through the pump, not through the input system.
  EXPECT_TRUE(pump_.quit);
}

// A quick tap on a phone: the finger goes down and up between two frames. The button still sees the press
// and then the release, and clicks; a finger that slid off before lifting does not.
TEST(SdlInputTap, DownAndUpBetweenTwoFramesClicksOnlyOverTheButton) {
  testing::SceneRunner run(
      R"({"objects": [{"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Play", "components": [{"type": "RectTransform", "sizeDelta": [400, 200]}, {"type": "Image"},
                                    {"type": "Button"}]}]}]})");
  struct Taps final : UiObserver {
    int count = 0;
    void OnButtonTapped(const Button&, const std::string&) override { ++count; }
  } taps;
  UiSystem& ui = run.GetWorld().System<UiSystem>();
  // The UI system is given the address of a local, so the observer is removed again at the end,
  // before taps goes out of scope.
  ui.AddObserver(&taps);
  InputSystem& input = InputSystem::Of(run.GetWorld());
  SdlInput sdl;
  SdlInput::Pump pump;
  const Vec2 screen = run.GetWorld().ScreenSize();
  // Both events are handled before any frame runs, which is the point: an input state that kept
  // only the latest position and hold would lose the tap. The screen size is passed for window and
  // drawable alike, so nothing is scaled.
  for (const SDL_Event& e : {Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f), Finger(SDL_FINGERUP, 1, 0.5f, 0.5f)})
    sdl.Handle(e, input, screen, screen, pump);
  run.Frames(1);
  EXPECT_EQ(taps.count, 1);
  EXPECT_TRUE(input.HeldPointers().empty());

  // The press is on the button again, but the finger moves to 5% from the top of the screen and
  // lifts there.
  for (const SDL_Event& e : {Finger(SDL_FINGERDOWN, 2, 0.5f, 0.5f), Finger(SDL_FINGERMOTION, 2, 0.5f, 0.05f),
                             Finger(SDL_FINGERUP, 2, 0.5f, 0.05f)})
    sdl.Handle(e, input, screen, screen, pump);
  run.Frames(1);
  // The count runs on from the first tap, so a value still at 1 means that the second gesture
  // added no click.
  EXPECT_EQ(taps.count, 1);
  ui.RemoveObserver(&taps);
}

}  // namespace
}  // namespace engine

#endif  // BLASTYARD_HAS_SDL
