#pragma once
// ObjectBehaviour: a prop tagged "Impact" that changes when a bomb or a blast reaches it. Every hit activates
// its objects and gives its renderers the burnt material; a training target also counts itself, once, with
// whatever stands on the object tagged "Player" to count targets (the training controller).

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/render/material.h"
#include "engine/scene/asset_ref.h"

namespace engine {
class MeshRenderer;
class TypeRegistry;
}  // namespace engine

namespace game {

/// Counts the training targets that are down; the training level's player controller implements it, so props
/// never name that controller.
class TargetCounter : public engine::Component {
 public:
  virtual void TargetDown() = 0;
};

class ObjectBehaviour : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ObjectBehaviour";

  std::vector<engine::Ref<engine::SceneObject>> ObjectToEnable;  ///< activated on every hit, in order
  std::vector<engine::Ref<engine::MeshRenderer>> Mats;           ///< take burnMat on every hit
  engine::AssetRef<engine::Material> burnMat;                    ///< the burnt look
  bool Training = false;  ///< a training target, counted toward the controller's totalTarget
  bool blasted = false;   ///< counted already; a target counts once however often it is hit

  /// A hit: the look changes every time, the count happens once.
  void DoAction();

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
