#pragma once
// BoxingGloveAnim: a spring-loaded glove trap. For as long as it is enabled and its object active the glove
// cycles:
// charge (it slides back to `backPosition` while the spring squashes), pause, punch (it shoots out to
// `punchPosition` while the spring stretches back), pause. The glove's Puncher is armed for the whole punch
// phase only, so a character in front of a charging or resting glove is safe. Disabled, it stops where it is,
// unarmed, and enabled again it starts a new cycle from there. The glove is moved directly (a kinematic
// body), not by forces.

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/sequence/sequence.h"

namespace engine {
class Transform;
class TypeRegistry;
}  // namespace engine

namespace game {

class Puncher;

class BoxingGloveAnim : public engine::Component {
 public:
  static constexpr const char* kTypeName = "BoxingGloveAnim";
  static constexpr float kChargedSpringZ = 0.1f;  ///< the spring's local z scale when fully squashed

  engine::Ref<engine::SceneObject> backPosition;   ///< marker of the glove's place while charged
  engine::Ref<engine::SceneObject> punchPosition;  ///< marker of the glove's place at the end of a punch
  engine::Ref<engine::SceneObject> glove;          ///< the glove that moves
  engine::Ref<engine::SceneObject> spring;         ///< squashed along its own z while charging
  float chargeTime = 2;    ///< s each phase of motion lasts, and the spring takes to reach its scale
  float punchTime = 0.5f;  ///< s the glove takes to reach its place within a phase
  float waitTime = 1;      ///< s of pause after each phase
  engine::Vec3 originalSpringScale{0};  ///< the spring's local scale on the first frame
  engine::Ref<Puncher> puncher;         ///< the glove's handler: the first Puncher on the trap or below

  void OnFirstFrame() override;
  void OnEnable() override;
  void OnDisable() override;

  /// The endless charge / pause / punch / pause cycle.
  engine::Sequence AnimateGlove();
  /// One phase: `objectToMove` reaches `targetPosition` after `moveTime`, the spring its charged or relaxed
  /// scale after `scaleTime`; the phase lasts the longer of the two (at least one frame).
  engine::Sequence MoveAndScale(engine::Ref<engine::SceneObject> objectToMove, engine::Vec3 targetPosition,
                                float moveTime, float scaleTime, bool isCharging);

  static void Register(engine::TypeRegistry& r);

 private:
  bool ready_ = false;            ///< the first frame took the puncher and the spring's scale
  engine::SequenceHandle cycle_;  ///< the running cycle, none while disabled
};

}  // namespace game
