#pragma once

namespace engine {
class TypeRegistry;
/// Registers every engine component type (physics, UI, cameras, ...). Safe to call more than once.
void RegisterEngineTypes(TypeRegistry& registry);
}  // namespace engine
