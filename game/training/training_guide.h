#pragma once
// TrainingGuide: the hand hint of the training level. From its first frame the hand picture sweeps an endless
// figure of two arches around where it starts (right arch, then the same mirrored to the left), showing how
// to move the stick, and pulses in size once per figure. Whether it shows is up to the panel it sits in.

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class RectTransform;
class TypeRegistry;
}  // namespace engine

namespace game {

class TrainingGuide : public engine::Component {
 public:
  static constexpr const char* kTypeName = "TrainingGuide";
  static constexpr int kPathSubdivisions = 10;  ///< straight pieces per segment of the curve

  engine::Ref<engine::RectTransform> handImage;  ///< the hand picture that moves
  float duration = 2;                            ///< s for one pass along the figure
  float scaleAmount = 1.2f;                      ///< uniform scale the hand pulses to
  float size = 100;                              ///< canvas units, width of each arch

  /// Builds the figure around the hand's anchored position and starts the endless path and pulse.
  void AnimateHand();

  void OnFirstFrame() override;

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
