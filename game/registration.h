#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {
/// Registers every game component type. Calling it again changes nothing.
void RegisterGameTypes(engine::TypeRegistry& registry);
}  // namespace game
