/*
 * Turns the scene's hazards into level zones, rebuilt on every Update from the live state of the
 * components that Scan last found. Update runs Scan again once kRescan seconds of game time have
 * passed, and skips refs that have become null since. Danger and Escape look only at the zones of
 * the latest Update, so it has to run before them. Signs outlive both the zones and the scans;
 * Reset is what drops them.
 */
#include "app/bot_hazards.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/hazards/barrel.h"
#include "game/hazards/boxing_glove_anim.h"
#include "game/hazards/car_movement.h"
#include "game/hazards/puncher.h"
#include "game/hazards/spawn_objects_in_air.h"

namespace app {
namespace {

engine::Vec3 Level(engine::Vec3 v) {
  v.y = 0;
  return v;
}

/// The point of segment ab nearest to p, all level.
engine::Vec3 Nearest(const BotHazards::Zone& z, const engine::Vec3& p) {
  // A disc has a equal to b, so its squared length is 0 and t stays 0 instead of dividing by it.
  // The clamp rounds a capsule's ends: a point past b is measured from b itself.
  const engine::Vec3 a = Level(z.a), ab = Level(z.b) - a;
  const float length2 = glm::dot(ab, ab);
  const float t = length2 > 1e-8f ? std::clamp(glm::dot(Level(p) - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
  return a + ab * t;
}

template <class T>
void Collect(engine::World& world, std::vector<engine::Ref<T>>& into) {
  into.clear();
  for (T* c : world.FindComponents<T>(true)) into.emplace_back(c);
}

}  // namespace

void BotHazards::Reset() {
  droppers_.clear();
  gloves_.clear();
  cars_.clear();
  barrels_.clear();
  rocks_.clear();
  signs_.clear();
  zones_.clear();
  // Far enough in the past that the next Update scans at once, even at game time 0.
  lastScan_ = -1e9;
}

void BotHazards::Scan(engine::World& world) {
  Collect(world, droppers_);
  Collect(world, gloves_);
  Collect(world, cars_);
  Collect(world, barrels_);
  rocks_.clear();
  for (game::Puncher* p : world.FindComponents<game::Puncher>(true))
    if (p->asteroid) rocks_.emplace_back(p);
  // Signs are added to, not rebuilt like the other lists: clearing them here would lose the spot
  // and time of a sign in its dark phase. Droppers that share a sign give one entry.
  for (const auto& dropper : droppers_) {
    engine::SceneObject* sign = dropper->dangerSignPrefab.Get();
    if (sign == nullptr) continue;
    const bool known =
        std::any_of(signs_.begin(), signs_.end(), [&](const Sign& s) { return s.object == sign; });
    if (!known) signs_.push_back({sign});
  }
}

void BotHazards::Update(engine::World& world, double now) {
  if (now - lastScan_ >= kRescan) {
    Scan(world);
    lastScan_ = now;
  }
  zones_.clear();
  const float pad = kCharacterRadius + kMargin;

  for (Sign& s : signs_) {
    engine::SceneObject* sign = s.object.Get();
    if (sign == nullptr) continue;
    if (sign->ActiveInHierarchy()) {
      // The spot is noted only while the sign is lit, so the remembered zone stays there if the
      // object moves while dark. A sign not yet seen lit still has lastLit at -1e9 and gets no
      // zone.
      s.lastLit = now;
      s.at = sign->GetTransform().Position();
    }
    if (now - s.lastLit <= kSignMemory) zones_.push_back({s.at, s.at, kSignRadius + pad});
  }

  for (const auto& ref : gloves_) {
    const game::BoxingGloveAnim* trap = ref.Get();
    if (trap == nullptr || !trap->Object().ActiveInHierarchy()) continue;
    const engine::SceneObject* glove = trap->glove.Get();
    const engine::SceneObject* back = trap->backPosition.Get();
    const engine::SceneObject* front = trap->punchPosition.Get();
    const game::Puncher* puncher = trap->puncher.Get();
    if (glove == nullptr || back == nullptr || front == nullptr || puncher == nullptr) continue;
    const engine::Vec3 g = glove->GetTransform().Position();
    const engine::Vec3 b = back->GetTransform().Position();
    // Punching, or about to: its whole reach. The spring tells how soon the next punch comes, as it does a
    // person: it squashes evenly while the trap charges, then the trap waits and punches. Otherwise only the
    // glove itself is in the way (leaning on it while it moves would be a ride).
    bool soon = puncher->Damagable;
    const engine::SceneObject* spring = trap->spring.Get();
    if (!soon && spring != nullptr && glm::length(Level(g - b)) <= kGloveAtRest) {
      const float full = trap->originalSpringScale.z - game::BoxingGloveAnim::kChargedSpringZ;
      const float left = spring->GetTransform().LocalScale().z - game::BoxingGloveAnim::kChargedSpringZ;
      // With a chargeTime of 2 s and a waitTime of 0.5 s, half the squash left gives 1.5 s, still
      // above kGloveWarning; a quarter left gives 1.0 s and closes the reach. Once fully squashed,
      // the spring no longer shows how much of the wait remains, so the punch counts as due now.
      const double untilPunch =
          (full > 1e-3f && left > 0.01f) ? left / full * trap->chargeTime + trap->waitTime : 0.0;
      soon = untilPunch < kGloveWarning;
    }
    if (soon) {
      zones_.push_back({b, front->GetTransform().Position(), kGloveRadius + pad});
    } else {
      zones_.push_back({g, g, kGloveRadius + kCharacterRadius + kGloveMargin});
    }
  }

  for (const auto& ref : barrels_) {
    const game::Barrel* barrel = ref.Get();
    if (barrel == nullptr || !barrel->Object().ActiveInHierarchy()) continue;
    const engine::Vec3 p = barrel->GetTransform().Position();
    zones_.push_back({p, p, kBarrelRadius + pad});
  }

  for (const auto& ref : rocks_) {
    const game::Puncher* rock = ref.Get();
    // A rock makes a zone only while it can hurt.
    if (rock == nullptr || !rock->Object().ActiveInHierarchy() || !rock->Damagable) continue;
    const engine::Vec3 p = rock->GetTransform().Position();
    zones_.push_back({p, p, kRockRadius + pad});
  }

  for (const auto& ref : cars_) {
    if (const game::CarMovement* car = ref.Get(); car != nullptr && car->Object().ActiveInHierarchy())
      AddCar(*car);
  }
}

void BotHazards::AddCar(const game::CarMovement& car) {
  const float radius = kCarHalfWidth + kCharacterRadius + kMargin;
  const engine::Transform& t = car.GetTransform();
  const engine::Vec3 here = t.Position();
  const engine::Vec3 forward = Level(t.Forward());
  // Its own length, then the road it covers in the next moments, along its route.
  zones_.push_back({here - forward * kCarHalfLength, here + forward * kCarHalfLength, radius});
  const int count = static_cast<int>(car.waypoints.size());
  // Without a valid waypoint the car's own length remains its only zone.
  if (count == 0 || car.currentWaypointIndex < 0 || car.currentWaypointIndex >= count) return;
  // Measured from the car's middle, hence the added half length. At a speed of 5 this is 5 * 1.1 +
  // 1.8 = 7.3 m: a first leg of 4 m is covered whole, and a second of 6 m is cut to 3.3 m.
  float left = static_cast<float>(car.speed * kCarLookAhead) + kCarHalfLength;
  engine::Vec3 from = here;
  int index = car.currentWaypointIndex;
  // Bounded by the number of waypoints too, since legs of zero length on a looping route would
  // never use up the distance.
  for (int leg = 0; leg < count && left > 0; ++leg) {
    const engine::SceneObject* w = car.waypoints[static_cast<std::size_t>(index)].Get();
    if (w == nullptr) break;
    engine::Vec3 to = w->GetTransform().Position();
    to.y = from.y;
    const float length = glm::length(Level(to - from));
    if (length > left) to = from + (to - from) * (left / length);
    zones_.push_back({from, to, radius});
    left -= length;
    from = to;
    if (index == count - 1 && !car.isLooping) break;
    index = (index + 1) % count;
  }
}

bool BotHazards::Danger(const engine::Vec3& point) const {
  return std::any_of(zones_.begin(), zones_.end(),
                     [&](const Zone& z) { return glm::length(Level(point) - Nearest(z, point)) < z.radius; });
}

engine::Vec3 BotHazards::Escape(const engine::Vec3& point) const {
  const Zone* deepest = nullptr;
  float depth = 0;
  engine::Vec3 way{0};
  for (const Zone& z : zones_) {
    const engine::Vec3 n = Nearest(z, point);
    const engine::Vec3 out = Level(point) - n;
    const float d = z.radius - glm::length(out);
    // Starting from depth 0, this passes over zones the point is outside of or just on the edge
    // of, matching Danger. A point 0.5 m from the line of a 1.22 m zone is 0.72 m deep, which
    // outweighs 0.37 m in another.
    if (d <= depth) continue;
    depth = d;
    deepest = &z;
    if (glm::length(out) > 1e-3f) {
      way = glm::normalize(out);
    } else {
      // On the zone's line: out to either side of it, or any way out of a disc.
      const engine::Vec3 along = Level(z.b - z.a);
      // Swapping x and z and negating one turns the segment by a right angle; normalizing the zero
      // offset instead would give no usable direction.
      way = glm::length(along) > 1e-3f ? glm::normalize(engine::Vec3(-along.z, 0, along.x)) : engine::kRight;
    }
  }
  return deepest != nullptr ? way : engine::Vec3(0);
}

}  // namespace app
