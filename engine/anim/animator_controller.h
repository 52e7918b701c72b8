#pragma once
// An animator definition: parameters (bools and triggers), layers (layer 0 the whole body, later layers
// override the bones of their mask by their weight), each with states that play a clip and transitions
// between states driven by the parameters. A content asset shared by every Animator that names it; the file
// format is in content/clips/README.md.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/result.h"

namespace engine {

class AnimationClip;
class Content;
struct JsonDocument;

enum class AnimatorParameterType { Bool, Trigger };

struct AnimatorParameterDef {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  bool defaultValue = false;  ///< bools only
};

/// A bool parameter equal to `value`, or a trigger that is set.
struct AnimatorCondition {
  int parameter = 0;  ///< index into the parameters
  bool value = true;
};

struct AnimatorTransitionDef {
  static constexpr int kAnyState = -1;
  int from = kAnyState;  ///< state index in the layer, or kAnyState
  int to = 0;
  std::vector<AnimatorCondition> conditions;  ///< all must hold
  float duration = 0.1f;                      ///< s of crossfade
  float exitTime = -1;      ///< normalised time of `from` after which it may fire; negative: any time
  bool canRestart = false;  ///< an any-state transition may restart its own target state
};

struct AnimatorStateDef {
  std::string name;
  std::shared_ptr<const AnimationClip> clip;  ///< none: the state adds nothing to the pose
  float speed = 1.0f;                         ///< playback rate
};

struct AnimatorLayerDef {
  std::string name;
  float weight = 1.0f;  ///< starting weight, 0..1
  /// Bones this layer poses, each with its descendants; empty: every bone.
  std::vector<std::string> mask;
  int defaultState = 0;
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransitionDef> transitions;
};

class AnimatorController {
 public:
  static constexpr int kMaxLayers = 8;
  static constexpr float kMaxSpeed = 100.0f;
  static constexpr float kMaxDuration = 60.0f;  ///< s, longest crossfade

  AnimatorController(std::string name, std::vector<AnimatorParameterDef> parameters,
                     std::vector<AnimatorLayerDef> layers);

  /// Builds a definition from its JSON document; clips are found through `content`. Errors name file, line,
  /// field.
  [[nodiscard]] static Result<std::shared_ptr<const AnimatorController>> FromDocument(const JsonDocument& doc,
                                                                                      std::string name,
                                                                                      Content& content);
  [[nodiscard]] static Result<std::shared_ptr<const AnimatorController>> FromText(std::string_view json,
                                                                                  std::string name,
                                                                                  Content& content);
  /// content/animators/<name>.json (the asset loader).
  [[nodiscard]] static Result<std::shared_ptr<const AnimatorController>> Load(Content& content,
                                                                              std::string_view name);

  [[nodiscard]] const std::string& Name() const { return name_; }
  [[nodiscard]] const std::vector<AnimatorParameterDef>& Parameters() const { return parameters_; }
  [[nodiscard]] const std::vector<AnimatorLayerDef>& Layers() const { return layers_; }
  /// -1 when there is none of that name.
  [[nodiscard]] int FindParameter(std::string_view name) const;
  [[nodiscard]] int FindState(int layer, std::string_view name) const;

 private:
  std::string name_;
  std::vector<AnimatorParameterDef> parameters_;
  std::vector<AnimatorLayerDef> layers_;
};

}  // namespace engine
