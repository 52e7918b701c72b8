#pragma once
// AIMovement: the enemy controller. Enemies stand still on the menu: the component is disabled in their
// templates and the match controller enables it when the match starts.

#include "engine/core/component.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class AIMovement : public engine::Component {
 public:
  static constexpr const char* kTypeName = "AIMovement";

  // The patrol, targeting and knockback are built with the enemy work.

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
