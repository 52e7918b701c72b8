#pragma once
// Which hooks a component type overrides, found at compile time, so the frame loop calls only those.

#include <cstdint>
#include <type_traits>

namespace engine {

class Component;
struct ContactEvent;
struct TriggerEvent;

/// Bits of the hooks a component type overrides; the frame loop keeps lists only for these.
enum HookBits : std::uint32_t {
  kHookFrame = 1u << 0,
  kHookAfterFrame = 1u << 1,
  kHookPhysicsStep = 1u << 2,
  kHookFirstFrame = 1u << 3,
  kHookContact = 1u << 4,
  kHookTrigger = 1u << 5,
};

/// The hooks a component type overrides, found at compile time.
template <class T>
constexpr std::uint32_t HookMaskOf() {
  std::uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::OnFrame), void (Component::*)()>) m |= kHookFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnAfterFrame), void (Component::*)()>) m |= kHookAfterFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnPhysicsStep), void (Component::*)()>) m |= kHookPhysicsStep;
  if constexpr (!std::is_same_v<decltype(&T::OnFirstFrame), void (Component::*)()>) m |= kHookFirstFrame;
  if constexpr (!std::is_same_v<decltype(&T::OnContact), void (Component::*)(const ContactEvent&)>) {
    m |= kHookContact;
  }
  if constexpr (!std::is_same_v<decltype(&T::OnTriggerEnter), void (Component::*)(const TriggerEvent&)>) {
    m |= kHookTrigger;
  }
  return m;
}

}  // namespace engine
