// Registers every game component type with the engine's type registry.
namespace game {
void RegisterGameTypes() {}
}  // namespace game
