#include "game/training/training_guide.h"

#include <vector>

#include "engine/core/type_registry.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/rect_transform.h"

namespace game {

void TrainingGuide::OnFirstFrame() { AnimateHand(); }

void TrainingGuide::AnimateHand() {
  engine::RectTransform& hand = *handImage;
  const engine::Vec2 start = hand.anchoredPosition;
  const float s = size * 0.5f;
  // Each point from the one before: up-right to the peak, down to `size` right, straight back; then mirrored.
  const engine::Vec2 steps[] = {{0, 0}, {s, s}, {s, -s}, {-2 * s, 0}, {-s, s}, {-s, -s}, {2 * s, 0}};
  std::vector<engine::Vec3> waypoints;
  engine::Vec2 p = start;
  for (const engine::Vec2& step : steps) {
    p += step;
    waypoints.emplace_back(p.x, p.y, 0);
  }
  waypoints.emplace_back(start.x, start.y, 0);

  // The figure runs in the hand's anchored space, so it is drawn around the hand whatever the screen layout.
  engine::TweenSystem& tweens = engine::TweenSystem::Of(GetWorld());
  engine::PathOptions options;
  options.closed = true;
  options.subdivisions = kPathSubdivisions;
  options.space = engine::PathSpace::Anchored;
  tweens.Path(hand.Object(), waypoints, duration, options)
      .SetEase(engine::Ease::Linear)
      .SetLoops(-1, engine::LoopType::Restart);
  tweens.LocalScale(hand.Object(), scaleAmount, duration * 0.5f)
      .SetEase(engine::Ease::InOutSine)
      .SetLoops(-1, engine::LoopType::Yoyo);
}

void TrainingGuide::Register(engine::TypeRegistry& r) {
  r.Register<TrainingGuide>("TrainingGuide")
      .Field("handImage", &TrainingGuide::handImage)
      .Field("duration", &TrainingGuide::duration)
      .Field("scaleAmount", &TrainingGuide::scaleAmount)
      .Field("size", &TrainingGuide::size)
      .Operation("AnimateHand", &TrainingGuide::AnimateHand);
}

}  // namespace game
