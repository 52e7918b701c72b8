#pragma once

namespace engine {
class TypeRegistry;
}

namespace game {
/// Registers every game component type. Safe to call more than once.
void RegisterGameTypes(engine::TypeRegistry& registry);
}  // namespace game
