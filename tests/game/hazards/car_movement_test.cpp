// Moving vehicles: routes that loop, end or hold one waypoint, the start pose, heights ignored, overshooting
// steps, broken routes, and what a car does to a character in its way.

#include "game/hazards/car_movement.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/core/world.h"
#include "tests/game/hazards/hazard_arena.h"

namespace game {
namespace {

using engine::Vec3;
using testing::GameRunner;

/// A car at (0, 0.5, -5) with `fields`, and waypoints W0, W1, ... at `points`.
std::string Route(const std::vector<Vec3>& points, const std::string& fields) {
  std::string scene = R"({"objects": [)";
  std::string list;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const Vec3& p = points[i];
    scene += R"({"name": "W)" + std::to_string(i) + R"(", "position": [)" + std::to_string(p.x) + ", " +
             std::to_string(p.y) + ", " + std::to_string(p.z) + "]},";
    list += std::string(i ? ", " : "") + "\"/W" + std::to_string(i) + "\"";
  }
  return scene + R"({"name": "Car", "position": [0, 0.5, -5], "components": [{"type": "CarMovement",
      "waypoints": [)" +
         list + "]" + fields + "}]}]}";
}

TEST(Car, DrivesItsRouteAtItsOwnHeightLoopingOrStoppingAtTheEnd) {
  struct Case {
    const char* what;
    std::vector<Vec3> points;
    std::string fields;
    double seconds;
    Vec3 at;             ///< where the car is then (its height stays 0.5)
    int index;           ///< the waypoint it heads for then
    float slack = 0.1f;  ///< m; a car turns for the next waypoint up to 0.1 m short of each one
  };
  const Case cases[] = {
      {"one waypoint: it goes there and stays",
       {{3, 0, -5}},
       R"(, "startAtCurrentIndex": false)",
       3,
       {3, 0.5f, -5},
       0},
      {"one waypoint, not looping",
       {{3, 0, -5}},
       R"(, "startAtCurrentIndex": false, "isLooping": false)",
       3,
       {3, 0.5f, -5},
       0},
      // 10 m at 5 m/s: from W0 to W1 in 2 s and back in 2 more; 1 s after the second turn it is halfway out.
      {"two waypoints, looping: back and forth", {{0, 0, 0}, {10, 0, 0}}, "", 5.0, {5, 0.5f, 0}, 1, 0.4f},
      {"three waypoints, not looping: it ends on the last",
       {{0, 0, 0}, {4, 0, 0}, {4, 0, 4}},
       R"(, "isLooping": false)",
       5,
       {4, 0.5f, 4},
       2},
      {"waypoints high and low: only their x and z count",
       {{0, 7, 0}, {4, -3, 0}},
       R"(, "isLooping": false)",
       2,
       {4, 0.5f, 0},
       1},
      {"a step longer than the way left lands on the waypoint",
       {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}},
       R"(, "speed": 1000, "isLooping": false)",
       0.05,
       {1, 0.5f, 1},
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameRunner run(Route(c.points, c.fields));
    run.Frames(1);
    run.AdvanceSeconds(c.seconds);
    auto* car = run.Get<CarMovement>("/Car");
    EXPECT_LT(glm::distance(run.Find("/Car")->GetTransform().Position(), c.at), c.slack)
        << run.Find("/Car")->GetTransform().Position().x << " "
        << run.Find("/Car")->GetTransform().Position().z;
    EXPECT_EQ(car->currentWaypointIndex, c.index);
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

TEST(Car, StartsOnItsWaypointFacingTheNextAndEasesIntoEachTurn) {
  GameRunner run(Route({{0, 0, 0}, {6, 0, 0}, {6, 0, 6}}, R"(, "currentWaypointIndex": 1)"));
  run.Frames(1);
  engine::Transform& car = run.Find("/Car")->GetTransform();
  // On W1 at its own height, looking at W2 (+z); the index moves on to W2 within the first frames.
  EXPECT_LT(glm::distance(car.Position(), Vec3(6, 0.5f, 0)), 0.1f);
  EXPECT_LT(engine::AngleBetween(car.Forward(), Vec3(0, 0, 1)), 1.0f);
  run.AdvanceSeconds(1.2);  // on W2; now heading back to W0, a turn of 135 degrees
  EXPECT_EQ(run.Get<CarMovement>("/Car")->currentWaypointIndex, 0);
  const float left = engine::AngleBetween(car.Forward(), Vec3(-1, 0, -1));
  run.Frames(1);
  const float leftAfter = engine::AngleBetween(car.Forward(), Vec3(-1, 0, -1));
  // Each frame turns 5 × 1/60 of what is left.
  EXPECT_NEAR(leftAfter, left * (1 - 5.0f / 60), 1.5f);
  run.AdvanceSeconds(1.5);
  EXPECT_LT(engine::AngleBetween(car.Forward(), Vec3(-1, 0, -1)), 2.0f);
  EXPECT_NEAR(car.Position().y, 0.5f, 1e-5);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(Car, ABrokenRouteIsReportedOnceAndTheCarStandsStill) {
  const struct {
    const char* what;
    std::vector<Vec3> points;
    const char* fields;
    const char* message;
  } cases[] = {
      {"no waypoints", {}, "", "No waypoints found! Please assign waypoints to the 'waypoints' array."},
      {"an index past the route", {{5, 0, 0}}, R"(, "currentWaypointIndex": 3)", "outside the route of 1"},
      {"a negative index", {{5, 0, 0}}, R"(, "currentWaypointIndex": -1)", "outside the route of 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameRunner run(Route(c.points, c.fields));
    run.AdvanceSeconds(1);
    EXPECT_LT(glm::distance(run.Find("/Car")->GetTransform().Position(), Vec3(0, 0.5f, -5)), 1e-5f);
    EXPECT_EQ(run.ErrorCount(), 1) << run.Log().Dump();
    EXPECT_EQ(run.Log().Count(engine::LogLevel::Error, c.message), 1) << run.Log().Dump();
  }
}

TEST(Car, AKinematicCarShovesACharacterOutOfItsWay) {
  // A car body 2 m wide drives along x = 0 through the player standing at the origin.
  testing::HazardRunner run(
      testing::HazardArena(R"(, {"name": "W0", "position": [0, 0, -6]}, {"name": "W1", "position": [0, 0, 6]},
      {"name": "Car", "position": [0, 0.6, -6], "components": [
        {"type": "RigidBody", "isKinematic": true}, {"type": "BoxCollider", "size": [2, 1.2, 3]},
        {"type": "CarMovement", "waypoints": ["/W0", "/W1"], "isLooping": false}]})"));
  run.AdvanceSeconds(2.6);  // the car has passed the middle
  const Vec3 player = run.Find("/Player")->GetTransform().Position();
  const Vec3 car = run.Find("/Car")->GetTransform().Position();
  EXPECT_GT(car.z, 2);
  // Pushed ahead of the bumper or off to the side, never left inside the car.
  const bool ahead = player.z > car.z + 1.5f + 0.4f;
  const bool aside = std::abs(player.x) > 1 + 0.4f;
  EXPECT_TRUE(ahead || aside) << player.x << " " << player.z;
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

/// Whether two car footprints (halfWidth 0.9 m, halfLength 1.7 m, the defaults) overlap in the ground plane.
bool Overlap(const engine::Transform& a, const engine::Transform& b) {
  const auto axes = [](const engine::Transform& t) {
    Vec3 f = t.Forward();
    f.y = 0;
    f = glm::normalize(f);
    return std::pair<Vec3, Vec3>{f, Vec3(f.z, 0, -f.x)};
  };
  const auto [fa, sa] = axes(a);
  const auto [fb, sb] = axes(b);
  Vec3 d = b.Position() - a.Position();
  d.y = 0;
  for (const Vec3& axis : {fa, sa, fb, sb}) {  // separating axes of two rectangles
    const float ra = 1.7f * std::abs(glm::dot(fa, axis)) + 0.9f * std::abs(glm::dot(sa, axis));
    const float rb = 1.7f * std::abs(glm::dot(fb, axis)) + 0.9f * std::abs(glm::dot(sb, axis));
    if (std::abs(glm::dot(d, axis)) > ra + rb) return false;
  }
  return true;
}

// Two cars on crossing roads that reach the crossing together: one waits for the other, they never overlap,
// and both keep driving their routes.
TEST(Car, CarsOnCrossingRoadsGiveWayAndNeverOverlap) {
  GameRunner run(R"({"objects": [
    {"name": "E0", "position": [-10, 0, 0]}, {"name": "E1", "position": [10, 0, 0]},
    {"name": "N0", "position": [0, 0, -10]}, {"name": "N1", "position": [0, 0, 10]},
    {"name": "East", "components": [{"type": "CarMovement", "speed": 8, "waypoints": ["/E0", "/E1"]}]},
    {"name": "North", "components": [{"type": "CarMovement", "speed": 8, "waypoints": ["/N0", "/N1"]}]}]})");
  const engine::Transform& east = run.Find("/East")->GetTransform();
  const engine::Transform& north = run.Find("/North")->GetTransform();
  int crossingsEast = 0, crossingsNorth = 0;
  float lastX = -10, lastZ = -10;
  for (int frame = 0; frame < 60 * 30; ++frame) {
    run.Frames(1);
    ASSERT_FALSE(Overlap(east, north))
        << "frame " << frame << ": east at " << east.Position().x << ", north at " << north.Position().z;
    crossingsEast += (lastX < 0) != (east.Position().x < 0);
    crossingsNorth += (lastZ < 0) != (north.Position().z < 0);
    lastX = east.Position().x;
    lastZ = north.Position().z;
  }
  // 30 s at 8 m/s over 20 m legs: about 12 crossings each when nobody waits.
  EXPECT_GE(crossingsEast, 8);
  EXPECT_GE(crossingsNorth, 8);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

}  // namespace
}  // namespace game
