#pragma once
// The animation controller of a character: runs the state machines of its definition (an AnimatorController
// asset) from bool parameters and triggers, crossfades between states, and each frame (step 7) samples the
// clips and poses the bones, which are found by name below the animator's object. Layer 0 poses the whole
// body; each later layer overrides the bones of its mask by its weight. A disabled animator poses nothing, so
// physics keeps the bones (the ragdoll). Names that the definition lacks are logged as warnings naming the
// object and the name.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/scene/asset_ref.h"

namespace engine {

class SceneObject;
class TypeRegistry;

class Animator : public Component {
 public:
  static void Register(TypeRegistry& r);
  static constexpr const char* kTypeName = "Animator";

  AssetRef<AnimatorController> controller;  ///< content/animators/<name>.json
  float speed = 1.0f;                       ///< playback rate of every layer

  // Parameters.
  void SetBool(std::string_view parameter, bool value);
  [[nodiscard]] bool GetBool(std::string_view parameter) const;
  /// Sets a trigger; it stays set until a transition that needs it fires (which clears it) or ResetTrigger.
  void SetTrigger(const std::string& parameter);
  void ResetTrigger(const std::string& parameter);
  [[nodiscard]] bool IsTriggerSet(std::string_view parameter) const;

  // Layers.
  [[nodiscard]] int LayerCount() const;
  /// 0..1; a layer outside the definition logs a warning.
  void SetLayerWeight(int layer, float weight);
  [[nodiscard]] float GetLayerWeight(int layer) const;

  // States.
  /// Switches at once, with no crossfade, to the state of this name in the first layer that has one.
  void Play(const std::string& state);
  void Play(std::string_view state, int layer);
  /// Crossfades over `seconds` to the state (in the first layer that has it when `layer` is -1).
  void CrossFade(std::string_view state, float seconds, int layer = -1);
  /// The state a layer plays (or fades to); empty without a definition or for a layer outside it.
  [[nodiscard]] std::string_view CurrentStateName(int layer = 0) const;
  /// Time in the current state over its clip's length (1 for a state without a clip).
  [[nodiscard]] float NormalizedTime(int layer = 0) const;
  [[nodiscard]] bool IsInTransition(int layer = 0) const;

  /// Uses a definition given by code instead of the content field (tests, generated characters).
  void SetController(std::shared_ptr<const AnimatorController> definition);
  /// Finds the bones again (after the skeleton below changed); rest poses of bones already bound are kept.
  void Rebind();
  /// Advances the state machines by `dt` seconds and poses the bones (the animation system calls it in step
  /// 7).
  void Evaluate(float dt);

  void OnEnable() override;
  void OnDisable() override;

 private:
  struct BonePose {
    Quat rotation{1, 0, 0, 0};
    Vec3 position{0};
    bool hasRotation = false;
    bool hasPosition = false;
  };
  struct Bone {
    std::string name;
    Ref<SceneObject> object;
    Quat restRotation{1, 0, 0, 0};
    Vec3 restPosition{0};
  };
  struct LayerState {
    int state = 0;
    float time = 0;  ///< s played in `state`, speeds applied
    bool fading = false;
    int from = 0;
    float fromTime = 0;         ///< s
    bool fromSnapshot = false;  ///< fading from a frozen pose (an interrupted fade)
    float fade = 0;             ///< s into the fade
    float fadeDuration = 0;     ///< s
    float weight = 1;
  };

  /// Builds the runtime state for the present definition when it changed; false without a definition.
  bool EnsureRuntime() const;
  void Bind();
  [[nodiscard]] int ParameterIndex(std::string_view name, const char* action) const;
  [[nodiscard]] int LayerOf(std::string_view state, int layer, const char* action) const;
  void AdvanceLayer(int layer, float dt);
  void StartFade(int layer, int state, float seconds);
  void SampleState(int layer, int state, float time, std::vector<BonePose>& out) const;
  void ApplyPose();
  [[nodiscard]] std::string Label() const;

  // Runtime state, rebuilt when the definition changes (mutable: queries may build it).
  mutable std::shared_ptr<const AnimatorController> def_;
  mutable std::vector<char> parameters_;
  mutable std::vector<LayerState> layers_;
  std::shared_ptr<const AnimatorController> override_;

  mutable bool bound_ = false;
  std::vector<Bone> bones_;
  std::vector<std::vector<std::vector<int>>> stateTracks_;  ///< [layer][state][track] -> bone or -1
  std::vector<std::vector<char>> layerMask_;                ///< [layer][bone]
  std::vector<std::vector<BonePose>> layerOut_;  ///< [layer][bone] last result, for interrupted fades
  std::vector<std::vector<BonePose>> snapshot_;  ///< [layer][bone]
  std::vector<BonePose> pose_, sampleFrom_, sampleTo_;
};

}  // namespace engine
