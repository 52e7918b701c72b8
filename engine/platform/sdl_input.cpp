/*
 * Drains SDL's event queue and turns the events the engine cares about into queued calls on
 * InputSystem. PollEvents loops over the pending events and Handle translates each one: quit and
 * resize go back to the caller through Pump, while focus, pointer, key and stick changes go to the
 * input queue. Two pieces of input state outlive a single event, the held left mouse button and
 * the last stick position, because SDL reports motion apart from presses and one axis at a time.
 * Controllers are opened and closed by their device events in the same loop, so none is in use
 * before the first poll.
 */
#include "engine/platform/sdl_input.h"

#include <SDL.h>

#include <algorithm>
#include <limits>

#include "engine/base/log.h"
#include "engine/input/input_system.h"
#include "engine/input/pointer_event.h"

namespace engine {

SdlInput::SdlInput() {
  // Controller input arrives even while the window is not focused (and in offscreen runs, which have no
  // focus).
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  // A failure is logged and construction still completes. SDL announces pads that are already
  // plugged in with device-added events, so nothing is enumerated here.
  if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
    LogWarning("no game controller support: ", SDL_GetError());
  }
}

SdlInput::~SdlInput() {
  // The handles belong to the subsystem, so they are closed before it quits.
  for (SDL_GameController* c : controllers_) SDL_GameControllerClose(c);
  SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
}

// Scancodes name physical key positions, so W, A, S and D keep their places on other keyboard
// layouts. Handle drops a key that maps to nullopt.
std::optional<Key> SdlInput::MapScancode(int scancode) {
  switch (scancode) {
    case SDL_SCANCODE_W:
      return Key::W;
    case SDL_SCANCODE_A:
      return Key::A;
    case SDL_SCANCODE_S:
      return Key::S;
    case SDL_SCANCODE_D:
      return Key::D;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
      return Key::Return;
    case SDL_SCANCODE_ESCAPE:
      return Key::Escape;
    case SDL_SCANCODE_AC_BACK:
      return Key::Back;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    default:
      return std::nullopt;
  }
}

// Handle sets the flags of Pump but does not clear them, so several resizes in one batch come back
// as a single resized = true.
SdlInput::Pump SdlInput::PollEvents(InputSystem& input, Vec2 windowSize, Vec2 drawableSize) {
  Pump pump;
  SDL_Event e;
  while (SDL_PollEvent(&e) != 0) Handle(e, input, windowSize, drawableSize, pump);
  return pump;
}

void SdlInput::OpenController(int deviceIndex) {
  if (SDL_IsGameController(deviceIndex) == SDL_FALSE) return;
  if (SDL_GameController* c = SDL_GameControllerOpen(deviceIndex)) {
    controllers_.push_back(c);
  } else {
    LogWarning("game controller ", deviceIndex, " cannot be opened: ", SDL_GetError());
  }
}

void SdlInput::CloseController(std::int32_t instanceId, InputSystem& input) {
  std::erase_if(controllers_, [&](SDL_GameController* c) {
    if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c)) != instanceId) return false;
    SDL_GameControllerClose(c);
    return true;
  });
  // A pad that is gone sends no more axis events, so its last tilt would stay in force unless the
  // centre is stored and queued here.
  stick_ = Vec2(0);
  input.QueueGamepadStick(stick_);
}

void SdlInput::Handle(const SDL_Event& e, InputSystem& input, Vec2 windowSize, Vec2 drawableSize,
                      Pump& pump) {
  // The max avoids dividing by a zero window size. With a 540x960 window on a 1080x1920 drawable
  // the scale is 2 on both axes, so a mouse at (100, 60) becomes (200, 1800): y is flipped in
  // points, then scaled.
  const Vec2 pixelsPerPoint = drawableSize / glm::max(windowSize, Vec2(1));
  auto mousePixels = [&](int x, int y) {
    return Vec2(static_cast<float>(x) * pixelsPerPoint.x,
                (windowSize.y - static_cast<float>(y)) * pixelsPerPoint.y);
  };
  // SDL gives finger positions as fractions of the window, so (0.25, 0.1) on a 1080x1920 drawable
  // becomes (270, 1728) without the point scale.
  auto fingerPixels = [&](float x, float y) { return Vec2(x * drawableSize.x, (1.0f - y) * drawableSize.y); };
  // Finger ids are the platform's; the mouse's id is reserved.
  auto fingerId = [](SDL_FingerID id) {
    return id == kMousePointer ? std::numeric_limits<std::int64_t>::max() : static_cast<std::int64_t>(id);
  };

  switch (e.type) {
    case SDL_QUIT:
      pump.quit = true;
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      input.QueueFocus(false);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      input.QueueFocus(true);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_CLOSE) pump.quit = true;
      // One user action can raise several of these, so the same focus value may be queued more
      // than once in a row.
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST || e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
          e.window.event == SDL_WINDOWEVENT_HIDDEN) {
        input.QueueFocus(false);
      }
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_RESTORED) {
        input.QueueFocus(true);
      }
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED) {
        pump.resized = true;
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
      mouseDown_ = e.type == SDL_MOUSEBUTTONDOWN;
      input.QueuePointer({kMousePointer, mouseDown_ ? PointerPhase::Down : PointerPhase::Up,
                          mousePixels(e.button.x, e.button.y)});
      break;
    case SDL_MOUSEMOTION:
      // Hovering is dropped: a mouse Move is queued only between a Down and its Up.
      if (e.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
      input.QueuePointer({kMousePointer, PointerPhase::Move, mousePixels(e.motion.x, e.motion.y)});
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
      const PointerPhase phase = e.type == SDL_FINGERDOWN ? PointerPhase::Down
                                 : e.type == SDL_FINGERUP ? PointerPhase::Up
                                                          : PointerPhase::Move;
      input.QueuePointer({fingerId(e.tfinger.fingerId), phase, fingerPixels(e.tfinger.x, e.tfinger.y)});
      break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      if (e.key.repeat != 0) break;
      if (const std::optional<Key> key = MapScancode(e.key.keysym.scancode))
        input.QueueKey(*key, e.type == SDL_KEYDOWN);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      // For an added device, which is a device index; for a removed one it is the instance id,
      // hence the different parameters of the two methods.
      OpenController(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      CloseController(e.cdevice.which, input);
      break;
    case SDL_CONTROLLERAXISMOTION: {
      // The axis runs from -32768 to 32767, so the negative end divides to slightly below -1 and
      // needs the clamp.
      const float v = std::clamp(static_cast<float>(e.caxis.value) / kStickRange, -1.0f, 1.0f);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
        stick_.x = v;
      } else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
        stick_.y = -v;  // SDL's y runs down
      } else {
        // Leaves the switch, so triggers and the right stick do not queue an unchanged position.
        break;
      }
      input.QueueGamepadStick(stick_);
      break;
    }
    case SDL_AUDIODEVICEREMOVED:
      if (e.adevice.iscapture == 0) LogWarning("the audio device went away: the game goes on without sound");
      break;
    default:
      break;
  }
}

}  // namespace engine
