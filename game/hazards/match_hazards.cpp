/*
 * Passes its own enabling and disabling on to the components listed in hazards, both through
 * Switch, which skips references that are empty.
 */
#include "game/hazards/match_hazards.h"

#include "engine/core/type_registry.h"

namespace game {

void MatchHazards::OnEnable() { Switch(true); }

void MatchHazards::OnDisable() { Switch(false); }

void MatchHazards::Switch(bool on) {
  for (const engine::Ref<engine::Component>& hazard : hazards) {
    if (engine::Component* c = hazard.Get()) c->SetEnabled(on);
  }
}

void MatchHazards::Register(engine::TypeRegistry& r) {
  r.Register<MatchHazards>(kTypeName).Field("hazards", &MatchHazards::hazards);
}

}  // namespace game
