/*
 * Handles a hit in two stages: first the look, which may be applied again and again, then the
 * training count, which the blasted flag closes after the first pass. References that no longer
 * exist are skipped in both lists, so a prop that has lost parts can still be counted. The counter
 * is looked up at the moment of the hit and is not held.
 */
#include "game/combat/object_behaviour.h"

#include "engine/base/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "engine/ui/off_screen_indicator.h"

namespace game {

void ObjectBehaviour::DoAction() {
  for (const engine::Ref<engine::SceneObject>& object : ObjectToEnable) {
    if (object.Exists()) object->SetActive(true);
  }
  for (const engine::Ref<engine::MeshRenderer>& renderer : Mats) {
    if (!renderer.Exists()) continue;
    // Every submesh burns: one slot repeated covers them all.
    renderer->materials.assign(1, burnMat);
  }
  if (!Training || blasted) return;
  // Set before the lookup below, so a missing counter is logged once per target and not again on
  // every later hit.
  blasted = true;
  if (engine::OffScreenIndicator* indicator = GetComponent<engine::OffScreenIndicator>()) {
    indicator->SetEnabled(false);
  }
  engine::SceneObject* player = GetWorld().FindWithTag("Player");
  TargetCounter* counter = player != nullptr ? player->GetComponent<TargetCounter>() : nullptr;
  if (counter == nullptr) {
    engine::LogWarning("ObjectBehaviour on ", Object().Path(),
                       ": a training target, but no object tagged \"Player\" counts targets");
    return;
  }
  counter->TargetDown();
}

void ObjectBehaviour::Register(engine::TypeRegistry& r) {
  r.Register<ObjectBehaviour>("ObjectBehaviour")
      .Field("ObjectToEnable", &ObjectBehaviour::ObjectToEnable)
      .Field("Mats", &ObjectBehaviour::Mats)
      .Field("burnMat", &ObjectBehaviour::burnMat)
      .Field("Training", &ObjectBehaviour::Training)
      .Field("blasted", &ObjectBehaviour::blasted)
      .Operation("DoAction", &ObjectBehaviour::DoAction);
}

}  // namespace game
