#pragma once

namespace engine {
class TypeRegistry;
/// Registers every engine component type (physics, UI, cameras, ...) and asset kind. Calling it again changes
/// nothing.
void RegisterEngineTypes(TypeRegistry& registry);
}  // namespace engine
