/*
 * Drives the glove and its spring with an endless coroutine: AnimateGlove orders the phases and
 * awaits MoveAndScale for each motion, switching the Puncher's Damagable flag around the punch.
 * OnFirstFrame has to run before a cycle can start, because it finds the Puncher and measures the
 * relaxed spring. OnEnable and OnDisable then start and stop the cycle through its handle.
 */
#include "game/hazards/boxing_glove_anim.h"

#include <algorithm>

#include "engine/base/missing_reference.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "game/hazards/puncher.h"

namespace game {

namespace {
/// Share of a phase done after `elapsed` of `total` seconds; a phase of no length is done at once.
float Progress(float elapsed, float total) {
  // With a total of 0.5, an elapsed of 0.25 gives 0.5 and an elapsed of 2 is held at 1.
  return total > 0 ? std::clamp(elapsed / total, 0.0f, 1.0f) : 1.0f;
}
}  // namespace

void BoxingGloveAnim::OnFirstFrame() {
  puncher = GetComponentInChildren<Puncher>();
  // Measured before the first cycle squashes the spring, since each punch relaxes it back to this
  // scale.
  originalSpringScale = spring->GetTransform().LocalScale();
  ready_ = true;
  cycle_ = StartSequence(AnimateGlove(), "AnimateGlove");
}

// The IsRunning test keeps a second cycle from moving the same glove.
void BoxingGloveAnim::OnEnable() {
  // The first enabling waits for the first frame; a deactivated object's cycle has ended with it.
  if (ready_ && !IsRunning(cycle_)) cycle_ = StartSequence(AnimateGlove(), "AnimateGlove");
}

// A cycle stopped in mid-punch never reaches its own disarming line, so the flag is cleared here.
// The reference is tested because it may be empty.
void BoxingGloveAnim::OnDisable() {
  StopSequence(cycle_);
  cycle_ = {};
  if (Puncher* p = puncher.Get()) p->Damagable = false;
}

engine::Sequence BoxingGloveAnim::AnimateGlove() {
  for (;;) {
    puncher->Damagable = false;
    co_await MoveAndScale(glove, backPosition->GetTransform().Position(), punchTime, chargeTime, true);
    co_await engine::Seconds{waitTime};
    puncher->Damagable = true;
    // Armed until the whole phase ends, not just until the glove arrives: with the default times
    // the glove stops after 0.5 s but stays armed for about 2 s.
    co_await MoveAndScale(glove, punchPosition->GetTransform().Position(), punchTime, chargeTime, false);
    puncher->Damagable = false;
    co_await engine::Seconds{waitTime};  // at least one frame, so the cycle never spins within one
  }
}

engine::Sequence BoxingGloveAnim::MoveAndScale(engine::Ref<engine::SceneObject> objectToMove,
                                               engine::Vec3 targetPosition, float moveTime, float scaleTime,
                                               bool isCharging) {
  // Both motions start from the present state, so a cycle restarted after a stop goes on without a
  // jump.
  const engine::Vec3 startPosition = objectToMove->GetTransform().Position();
  const engine::Vec3 targetScale{originalSpringScale.x, originalSpringScale.y,
                                 isCharging ? kChargedSpringZ : originalSpringScale.z};
  const engine::Vec3 startScale = spring->GetTransform().LocalScale();
  float elapsed = 0;
  while (elapsed < scaleTime) {
    // With the default times, at 1 s the glove is already at its target while a spring going from
    // z 1 to 0.1 is halfway, at 0.55.
    objectToMove->GetTransform().SetPosition(startPosition +
                                             (targetPosition - startPosition) * Progress(elapsed, moveTime));
    spring->GetTransform().SetLocalScale(startScale +
                                         (targetScale - startScale) * Progress(elapsed, scaleTime));
    elapsed += GetWorld().DeltaTime();
    co_await engine::NextFrame{};
  }
  // The last step in the loop was computed short of scaleTime, so the exact end values are set
  // here.
  objectToMove->GetTransform().SetPosition(targetPosition);
  spring->GetTransform().SetLocalScale(targetScale);
}

void BoxingGloveAnim::Register(engine::TypeRegistry& r) {
  r.Register<BoxingGloveAnim>(kTypeName)
      .Field("backPosition", &BoxingGloveAnim::backPosition)
      .Field("punchPosition", &BoxingGloveAnim::punchPosition)
      .Field("glove", &BoxingGloveAnim::glove)
      .Field("spring", &BoxingGloveAnim::spring)
      .Field("chargeTime", &BoxingGloveAnim::chargeTime)
      .Field("punchTime", &BoxingGloveAnim::punchTime)
      .Field("waitTime", &BoxingGloveAnim::waitTime)
      .Field("originalSpringScale", &BoxingGloveAnim::originalSpringScale)
      .Field("puncher", &BoxingGloveAnim::puncher);
}

}  // namespace game
