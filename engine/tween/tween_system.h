#pragma once
// Tweens of one world: anchored positions of UI elements, world x, local scale and paths, advanced in
// frame-loop step 6 by the frame's scaled DeltaTime. Completion callbacks run there too.
//
// Rules:
// - Targets are absolute: a tween goes from the value its target has when the tween is started to the value
// given.
// - A tween holds its target by id; when the target is destroyed the tween stops silently, with no
// completion.
// - Several tweens may drive one target side by side. Each writes its own absolute value every frame (an axis
//   tween only its axis), in the order the tweens were started, so where two write the same value the one
//   started last wins that frame; when it completes, the older one takes over again.
// - A tween started during step 6 (in a completion) first advances in the next frame; one started earlier in
// the
//   frame advances in this frame's step 6.
// - A pass of zero (or negative) duration completes at its first advance; an endless loop of zero duration
// holds
//   the end value and never completes.

#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/math.h"
#include "engine/core/object_id.h"
#include "engine/tween/catmull_rom_path.h"
#include "engine/tween/easing.h"
#include "engine/tween/tween_handle.h"

namespace engine {

class Component;
class RectTransform;
class SceneObject;

/// Which position a path tween moves.
enum class PathSpace { World, Local, Anchored };

struct PathOptions {
  bool closed = false;
  int subdivisions = 10;  ///< straight pieces per segment
  PathSpace space = PathSpace::World;
};

class TweenSystem final : public EngineSystem {
 public:
  explicit TweenSystem(World& world) : EngineSystem(world) {}
  [[nodiscard]] static TweenSystem& Of(World& world);

  // Durations are seconds of scaled game time.
  TweenHandle AnchorPos(RectTransform& rect, Vec2 target, float duration);
  TweenHandle AnchorPosX(RectTransform& rect, float x, float duration);
  TweenHandle AnchorPosY(RectTransform& rect, float y, float duration);
  /// The object's world x; y and z stay whatever they are each frame.
  TweenHandle WorldX(SceneObject& object, float x, float duration);
  TweenHandle LocalScale(SceneObject& object, Vec3 target, float duration);
  TweenHandle LocalScale(SceneObject& object, float uniform, float duration) {
    return LocalScale(object, Vec3(uniform), duration);
  }
  /// Through the waypoints (starting at the first) in `duration`; an Anchored path needs a RectTransform on
  /// the object and uses x and y. A failure is logged and gives an inactive handle.
  TweenHandle Path(SceneObject& object, std::vector<Vec3> waypoints, float duration,
                   PathOptions options = {});

  /// Stops every tween of an object (no completions).
  void KillAll(const SceneObject& object);
  void Kill(std::uint64_t id);
  [[nodiscard]] bool IsActive(std::uint64_t id) const;
  [[nodiscard]] std::size_t ActiveCount() const;

  void OnTweens() override;

 private:
  friend class TweenHandle;
  enum class Kind { AnchorPos, WorldX, LocalScale, Path };
  struct Tween {
    std::uint64_t id = 0;
    Kind kind = Kind::AnchorPos;
    ObjectId object;  ///< the target object
    ObjectId rect;    ///< its RectTransform, for anchored tweens
    Vec3 from{0}, to{0};
    bool axisX = true, axisY = true;  ///< anchored-position axes written
    std::shared_ptr<const CatmullRomPath> path;
    PathSpace space = PathSpace::World;
    float duration = 0;  ///< s, one pass
    double elapsed = 0;  ///< s
    Easing easing;
    int loops = 1;  ///< negative: forever
    LoopType loopType = LoopType::Restart;
    std::function<void()> onComplete;
    ObjectId callbackOwner;
    bool hasOwner = false;
    bool dead = false;
  };

  TweenHandle Add(std::unique_ptr<Tween> tween);
  Tween* Find(std::uint64_t id);
  [[nodiscard]] const Tween* Find(std::uint64_t id) const;
  /// Removes finished and killed tweens, keeping the start order of the rest.
  void Compact();
  /// Advances one tween; false when it has finished.
  bool Advance(Tween& t, float dt);
  void Apply(Tween& t, float progress);

  std::vector<std::unique_ptr<Tween>> tweens_;  ///< in the order they were started
  std::unordered_map<std::uint64_t, Tween*> byId_;
  std::uint64_t nextId_ = 1;
  bool inPass_ = false;
};

}  // namespace engine
