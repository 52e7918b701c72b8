/*
 * Moves scene objects over time and runs a callback when a tween completes. The starting methods
 * record a target's id and its start and end values in a Tween; OnTweens then advances the live
 * ones each pass, and Advance turns elapsed time into eased progress for Apply to write. Handles
 * hold only an id and go through Find, so they may outlive their tween. Ending a tween just marks
 * it dead; Compact removes it, and never during a pass, because the loop there works by index.
 */
#include "engine/tween/tween_system.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// Negative, zero, NaN and infinite durations become 0, which Advance treats as reaching the end
// value at once.
float SafeDuration(float seconds) { return std::isfinite(seconds) && seconds > 0 ? seconds : 0.0f; }

}  // namespace

// ---- handle
// -------------------------------------------------------------------------------------------------

TweenHandle& TweenHandle::SetEase(const Easing& easing) {
  if (system_ != nullptr) {
    if (auto* t = system_->Find(id_)) t->easing = easing;
  }
  return *this;
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
  if (system_ != nullptr) {
    if (auto* t = system_->Find(id_)) {
      // Negative counts become -1 for endless, and 0 becomes one pass.
      t->loops = loops < 0 ? -1 : std::max(loops, 1);
      t->loopType = type;
    }
  }
  return *this;
}

TweenHandle& TweenHandle::OnComplete(Component& owner, std::function<void()> callback) {
  if (system_ != nullptr) {
    if (auto* t = system_->Find(id_)) {
      t->onComplete = std::move(callback);
      // Kept as an id, not a pointer, so that OnTweens can tell whether the owner still exists
      // when the tween completes.
      t->callbackOwner = owner.Id();
      t->hasOwner = true;
    }
  }
  return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
  if (system_ != nullptr) {
    if (auto* t = system_->Find(id_)) {
      t->onComplete = std::move(callback);
      // Drops an owner set by an earlier call; otherwise the new callback would still depend on
      // that owner being there.
      t->hasOwner = false;
    }
  }
  return *this;
}

void TweenHandle::Kill() {
  if (system_ != nullptr) system_->Kill(id_);
}

bool TweenHandle::IsActive() const { return system_ != nullptr && system_->IsActive(id_); }

// ---- system
// -------------------------------------------------------------------------------------------------

TweenSystem& TweenSystem::Of(World& world) { return world.System<TweenSystem>(); }

TweenHandle TweenSystem::Add(std::unique_ptr<Tween> tween) {
  tween->id = nextId_++;
  const std::uint64_t id = tween->id;
  // The raw pointer stays valid while tweens_ grows or is compacted, because the vector moves
  // unique_ptrs and not the tweens themselves.
  byId_[id] = tween.get();
  tweens_.push_back(std::move(tween));
  return {this, id};
}

TweenSystem::Tween* TweenSystem::Find(std::uint64_t id) {
  auto it = byId_.find(id);
  // A dead tween stays in the map until Compact, so it must be treated as missing here.
  return it == byId_.end() || it->second->dead ? nullptr : it->second;
}

const TweenSystem::Tween* TweenSystem::Find(std::uint64_t id) const {
  auto it = byId_.find(id);
  return it == byId_.end() || it->second->dead ? nullptr : it->second;
}

TweenHandle TweenSystem::AnchorPos(RectTransform& rect, Vec2 target, float duration) {
  auto t = std::make_unique<Tween>();
  t->kind = Kind::AnchorPos;
  t->object = rect.Object().Id();
  t->rect = rect.Id();
  t->from = Vec3(rect.anchoredPosition, 0);
  t->to = Vec3(target, 0);
  t->duration = SafeDuration(duration);
  return Add(std::move(t));
}

TweenHandle TweenSystem::AnchorPosX(RectTransform& rect, float x, float duration) {
  TweenHandle h = AnchorPos(rect, {x, rect.anchoredPosition.y}, duration);
  // Find cannot return null here, as AnchorPos has just added the tween. With axisY off, Apply
  // leaves y alone, so a separate tween can move it meanwhile.
  Find(h.Id())->axisY = false;
  return h;
}

TweenHandle TweenSystem::AnchorPosY(RectTransform& rect, float y, float duration) {
  TweenHandle h = AnchorPos(rect, {rect.anchoredPosition.x, y}, duration);
  Find(h.Id())->axisX = false;
  return h;
}

TweenHandle TweenSystem::WorldX(SceneObject& object, float x, float duration) {
  auto t = std::make_unique<Tween>();
  t->kind = Kind::WorldX;
  t->object = object.Id();
  // The start is read once, when the tween is created, not on its first step.
  t->from = Vec3(object.GetTransform().Position().x, 0, 0);
  t->to = Vec3(x, 0, 0);
  t->duration = SafeDuration(duration);
  return Add(std::move(t));
}

TweenHandle TweenSystem::LocalScale(SceneObject& object, Vec3 target, float duration) {
  auto t = std::make_unique<Tween>();
  t->kind = Kind::LocalScale;
  t->object = object.Id();
  t->from = object.GetTransform().LocalScale();
  t->to = target;
  t->duration = SafeDuration(duration);
  return Add(std::move(t));
}

TweenHandle TweenSystem::Path(SceneObject& object, std::vector<Vec3> waypoints, float duration,
                              PathOptions options) {
  auto t = std::make_unique<Tween>();
  t->kind = Kind::Path;
  t->object = object.Id();
  t->space = options.space;
  if (waypoints.empty()) {
    LogError("path tween on ", object.Path(), ": no waypoints");
    // Nothing was added, so the caller gets a default handle whose setters do nothing.
    return {};
  }
  if (options.space == PathSpace::Anchored) {
    const RectTransform* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr) {
      LogError("path tween on ", object.Path(), ": an anchored path needs a RectTransform");
      return {};
    }
    // With the id set, OnTweens also ends the tween when the RectTransform is gone, not only when
    // the object is.
    t->rect = rect->Id();
  }
  t->path =
      std::make_shared<const CatmullRomPath>(std::move(waypoints), options.closed, options.subdivisions);
  t->duration = SafeDuration(duration);
  return Add(std::move(t));
}

void TweenSystem::Kill(std::uint64_t id) {
  if (Tween* t = Find(id)) t->dead = true;
  // During a pass the removal waits for the end of OnTweens, since a callback may kill tweens
  // while the loop holds an index and a reference.
  if (!inPass_) Compact();
}

void TweenSystem::KillAll(const SceneObject& object) {
  for (auto& t : tweens_) {
    if (t->object == object.Id()) t->dead = true;
  }
  if (!inPass_) Compact();
}

bool TweenSystem::IsActive(std::uint64_t id) const { return Find(id) != nullptr; }

std::size_t TweenSystem::ActiveCount() const {
  return static_cast<std::size_t>(
      std::count_if(tweens_.begin(), tweens_.end(), [](const auto& t) { return !t->dead; }));
}

void TweenSystem::Apply(Tween& t, float progress) {
  // Resolved from the id on each step, because the object may have been destroyed since the last
  // one.
  SceneObject* object = dynamic_cast<SceneObject*>(ResolveObject(t.object));
  if (object == nullptr) return;
  Transform& transform = object->GetTransform();
  if (t.kind == Kind::Path) {
    const Vec3 p = t.path->PointAt(progress);
    switch (t.space) {
      case PathSpace::World:
        transform.SetPosition(p);
        break;
      case PathSpace::Local:
        transform.SetLocalPosition(p);
        break;
      case PathSpace::Anchored:
        if (auto* rect = dynamic_cast<RectTransform*>(ResolveObject(t.rect)))
          rect->anchoredPosition = {p.x, p.y};
        break;
    }
    return;
  }
  // Progress outside 0..1 is allowed and overshoots: from 1 to 3 at 1.1 gives 3.2.
  const Vec3 v = t.from + (t.to - t.from) * progress;
  switch (t.kind) {
    case Kind::AnchorPos:
      if (auto* rect = dynamic_cast<RectTransform*>(ResolveObject(t.rect))) {
        if (t.axisX) rect->anchoredPosition.x = v.x;
        if (t.axisY) rect->anchoredPosition.y = v.y;
      }
      break;
    case Kind::WorldX: {
      // Takes the current position again so that y and z keep whatever else has moved them.
      Vec3 p = transform.Position();
      p.x = v.x;
      transform.SetPosition(p);
      break;
    }
    case Kind::LocalScale:
      transform.SetLocalScale(v);
      break;
    case Kind::Path:
      break;
  }
}

// Returns true while the tween has to go on, false once it has completed.
bool TweenSystem::Advance(Tween& t, float dt) {
  t.elapsed += std::isfinite(dt) && dt > 0 ? dt : 0.0f;
  const bool endless = t.loops < 0;
  // Must come before the divisions by duration below. An endless tween stays alive and writes its
  // end value on each pass.
  if (t.duration <= 0) {
    Apply(t, t.easing.Evaluate(1));
    return endless;
  }
  const double total = endless ? INFINITY : static_cast<double>(t.duration) * t.loops;
  bool finished = false;
  double pass = 0;
  double local = 0;
  if (t.elapsed >= total) {
    // Pins the last pass to its exact end, however far the frame overshot it.
    finished = true;
    pass = t.loops - 1;
    local = 1;
  } else {
    pass = std::floor(t.elapsed / t.duration);
    local = (t.elapsed - pass * t.duration) / t.duration;
  }
  // Odd passes run backwards under Yoyo. With duration 2 and elapsed 2.5, pass is 1 and local
  // 0.25, so x is 0.75. Two Yoyo loops therefore finish at x = 0, back at the start.
  const bool backwards = t.loopType == LoopType::Yoyo && std::fmod(pass, 2.0) >= 1.0;
  const float x = static_cast<float>(backwards ? 1 - local : local);
  Apply(t, t.easing.Evaluate(x));
  return !finished;
}

void TweenSystem::OnTweens() {
  World& world = GetWorld();
  const float dt = world.DeltaTime();
  inPass_ = true;
  const std::size_t count = tweens_.size();  // tweens started by completions first advance next frame
  for (std::size_t i = 0; i < count; ++i) {
    // Refers to the tween itself, so it survives tweens_ reallocating when a callback starts
    // another one.
    Tween& t = *tweens_[i];
    if (t.dead) continue;
    const bool targetThere =
        ResolveObject(t.object) != nullptr && (t.rect.IsNone() || ResolveObject(t.rect) != nullptr);
    if (targetThere && Advance(t, dt)) continue;
    // Marked before the callback runs, so that its handle already reads as inactive there.
    t.dead = true;
    // A tween whose target has vanished ends silently, without its completion.
    if (!targetThere || !t.onComplete) continue;
    std::function<void()> callback = std::move(t.onComplete);
    if (!t.hasOwner) {
      world.Guard(nullptr, "tween completion", callback);
    } else if (auto* owner = dynamic_cast<Component*>(ResolveObject(t.callbackOwner))) {
      world.Guard(owner, "tween completion", callback);
    }
  }
  inPass_ = false;
  Compact();
}

void TweenSystem::Compact() {
  // Shifts the survivors forward in their order; dead tweens leave the map here and are freed when
  // overwritten or cut off by the resize.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < tweens_.size(); ++i) {
    if (tweens_[i]->dead) {
      byId_.erase(tweens_[i]->id);
      continue;
    }
    tweens_[kept++] = std::move(tweens_[i]);
  }
  tweens_.resize(kept);
}

}  // namespace engine
