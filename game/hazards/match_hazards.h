#pragma once
// MatchHazards: on the level's hazard driver, the object the match controller activates when the match starts
// and deactivates when it is decided. The hazards that stand in the level from the start (glove traps, cars)
// are listed here, disabled in the scene: they run while the driver is active and stop with it, so nothing
// punches or drives on the menu or behind the end panel.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class MatchHazards : public engine::Component {
 public:
  static constexpr const char* kTypeName = "MatchHazards";

  std::vector<engine::Ref<engine::Component>> hazards;  ///< "/Path:Type", each enabled only while this is

  void OnEnable() override;
  void OnDisable() override;

  static void Register(engine::TypeRegistry& r);

 private:
  void Switch(bool on);
};

}  // namespace game
