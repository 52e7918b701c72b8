/*
 * Moves a car along its waypoints and makes it wait for others. Each frame OnFrame checks the
 * route, asks MustGiveWay, then moves, turns and, on arrival, picks the next waypoint. MustGiveWay
 * compares what Ahead reports for both cars of a pair, using the list that OnFirstFrame collects.
 * Heights are left out of steering and distances.
 */
#include "game/hazards/car_movement.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/base/missing_reference.h"
#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace game {

// Guards the indexing in OnFirstFrame and OnFrame: with 4 waypoints, 0 to 3 pass while -1 and 4
// are refused. The check runs again each frame, but reported_ limits the log to one message.
bool CarMovement::RouteUsable() {
  const int count = static_cast<int>(waypoints.size());
  if (count > 0 && currentWaypointIndex >= 0 && currentWaypointIndex < count) return true;
  if (!reported_) {
    reported_ = true;
    if (count == 0) {
      engine::LogError("No waypoints found! Please assign waypoints to the 'waypoints' array.");
    } else {
      engine::LogError("CarMovement on ", Object().Path(), ": currentWaypointIndex ", currentWaypointIndex,
                       " is outside the route of ", count, " waypoints; the car stands still");
    }
  }
  return false;
}

float CarMovement::Ahead(const CarMovement& other) const {
  const engine::Transform& t = GetTransform();
  // The way it drives next: toward its waypoint (its heading lags behind in a turn).
  engine::Vec3 forward = t.Forward();
  const int count = static_cast<int>(waypoints.size());
  if (currentWaypointIndex >= 0 && currentWaypointIndex < count) {
    if (const engine::SceneObject* w = waypoints[static_cast<std::size_t>(currentWaypointIndex)].Get())
      forward = w->GetTransform().Position() - t.Position();
  }
  forward.y = 0;
  // Standing on the waypoint gives no direction to normalise, so nothing counts as ahead.
  if (glm::length(forward) < 1e-4f) return -1;
  forward = glm::normalize(forward);
  // The forward direction turned by a quarter in the plane; its sign does not matter, as only the
  // absolute offset is used.
  const engine::Vec3 side{forward.z, 0, -forward.x};
  engine::Vec3 d = other.GetTransform().Position() - t.Position();
  d.y = 0;
  // The other car as a disc around its footprint.
  const float reach = std::hypot(other.halfWidth, other.halfLength);
  const float along = glm::dot(d, forward);
  // With two cars of default size, reach is about 1.92, so the other must be at most about 4.22 m
  // ahead and less than 2.82 m aside. At 4 m ahead and 2 m aside the result is 4; at 5 m ahead it
  // is -1.
  const bool inStrip = along > 0 && along <= halfLength + reach + kGiveWayGap &&
                       std::abs(glm::dot(d, side)) < halfWidth + reach;
  return inStrip ? along : -1;
}

bool CarMovement::MustGiveWay() const {
  // Stays true while the loop is on entries listed before this car, so on equal distances the car
  // later in cars_ waits. One of the two can then go on, as long as both lists have the same
  // order.
  bool earlier = true;  // this car comes before `other` in scene order: it waits on a tie
  for (const engine::Ref<CarMovement>& ref : cars_) {
    const CarMovement* other = ref.Get();
    if (other == this) {
      earlier = false;
      continue;
    }
    if (other == nullptr || !other->Enabled() || !other->Object().ActiveInHierarchy()) continue;
    const float mine = Ahead(*other);
    if (mine < 0) continue;
    const float theirs = other->Ahead(*this);
    // If this car has the other 3 m ahead and the other has this one 2 m ahead, this one waits and
    // the other drives. A car that does not have this one in its strip is always waited for.
    if (theirs < 0 || mine > theirs || (mine == theirs && earlier)) return true;
  }
  return false;
}

void CarMovement::OnFirstFrame() {
  // Collected before the early return, so a car that keeps its placed position gives way too.
  for (CarMovement* car : GetWorld().FindComponents<CarMovement>(true)) cars_.emplace_back(car);
  if (!RouteUsable() || !startAtCurrentIndex) return;
  engine::Transform& t = GetTransform();
  const engine::Vec3 start =
      waypoints[static_cast<std::size_t>(currentWaypointIndex)]->GetTransform().Position();
  // The remainder wraps the last waypoint to the first: index 3 of 4 faces waypoint 0.
  const int next = (currentWaypointIndex + 1) % static_cast<int>(waypoints.size());
  const engine::Vec3 ahead = waypoints[static_cast<std::size_t>(next)]->GetTransform().Position();
  t.SetPosition({start.x, t.Position().y, start.z});
  // A route of one waypoint faces nowhere in particular: keep the car's own heading.
  const engine::Vec3 look{ahead.x - start.x, 0, ahead.z - start.z};
  if (glm::length(look) > 0) t.SetRotation(engine::LookRotation(look));
}

void CarMovement::OnFrame() {
  // A waiting car skips the arrival step too, so it later goes on to the same waypoint.
  if (!RouteUsable() || MustGiveWay()) return;
  engine::Transform& t = GetTransform();
  const engine::Vec3 waypoint =
      waypoints[static_cast<std::size_t>(currentWaypointIndex)]->GetTransform().Position();
  const engine::Vec3 here = t.Position();
  const engine::Vec3 target{waypoint.x, here.y, waypoint.z};
  const engine::Vec3 moved = engine::MoveTowards(here, target, speed * GetWorld().DeltaTime());
  t.SetPosition(moved);

  // Standing on the target leaves no direction to look along: keep the present heading.
  const engine::Vec3 look = target - moved;
  if (glm::length(look) > 0) {
    // At the default 5 and a frame of 0.02 s, a tenth of the remaining angle is turned; the clamp
    // stops a long frame from turning past the target.
    const float share = std::clamp(rotationSpeed * GetWorld().DeltaTime(), 0.0f, 1.0f);
    t.SetRotation(glm::normalize(glm::slerp(t.Rotation(), engine::LookRotation(look), share)));
  }

  // A car placed on its starting waypoint arrives in its first moving frame and heads for the
  // next. Without looping the index stays on the last waypoint, so the car rests there.
  if (glm::distance(moved, target) <= kArrivalDistance) {
    const int last = static_cast<int>(waypoints.size()) - 1;
    if (currentWaypointIndex == last) {
      if (isLooping) currentWaypointIndex = 0;
    } else {
      ++currentWaypointIndex;
    }
  }
}

void CarMovement::Register(engine::TypeRegistry& r) {
  r.Register<CarMovement>(kTypeName)
      .Field("speed", &CarMovement::speed)
      .Field("rotationSpeed", &CarMovement::rotationSpeed)
      .Field("isLooping", &CarMovement::isLooping)
      .Field("startAtCurrentIndex", &CarMovement::startAtCurrentIndex)
      .Field("waypoints", &CarMovement::waypoints)
      .Field("currentWaypointIndex", &CarMovement::currentWaypointIndex)
      .Field("halfWidth", &CarMovement::halfWidth)
      .Field("halfLength", &CarMovement::halfLength);
}

}  // namespace game
