/*
 * Hooks the animation area into the engine: two asset kinds get their loader functions under the
 * names "clip" and "animator", and two component types register themselves.
 */
#include "engine/anim/anim_types.h"

#include "engine/anim/animation_clip.h"
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/anim/bone_follower.h"
#include "engine/scene/content.h"

namespace engine {

void RegisterAnimTypes(TypeRegistry& registry) {
  Content::RegisterAssetKind<AnimationClip>("clip", &AnimationClip::Load);
  Content::RegisterAssetKind<AnimatorController>("animator", &AnimatorController::Load);
  Animator::Register(registry);
  BoneFollower::Register(registry);
}

}  // namespace engine
