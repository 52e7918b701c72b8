#include "game/enemy/ai_movement.h"

#include "engine/core/type_registry.h"

namespace game {

void AIMovement::Register(engine::TypeRegistry& r) { r.Register<AIMovement>(kTypeName); }

}  // namespace game
