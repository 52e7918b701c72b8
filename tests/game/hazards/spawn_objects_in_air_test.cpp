// Sky drops: the warning's timing and blinking, asteroids in their rectangle, the barrel cap, the stop at the
// match's end and the content faults survived, on the hazard arena.

#include "game/hazards/spawn_objects_in_air.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "tests/game/hazards/hazard_arena.h"

namespace game {
namespace {

using engine::Vec3;
using testing::GameRunner;

/// The sign (2 cm above the floor) and the dropper with `fields`; code defaults for the times.
std::string Drops(const std::string& fields, bool signActive = false) {
  return std::string(R"(, {"name": "Sign", "position": [9, 0.02, 9], "active": )") +
         (signActive ? "true" : "false") + R"(},
    {"name": "Sky", "components": [{"type": "SpawnObjectsInAir", "dangerSignPrefab": "/Sign")" +
         fields + "}]}";
}

/// `count` barrels standing on the floor along x = -5.
std::string StandingBarrels(int count) {
  std::string nodes;
  for (int i = 0; i < count; ++i)
    nodes += R"(, {"template": "TestBarrel", "name": "B)" + std::to_string(i) +
             R"(", "position": [-5, 0.5, )" + std::to_string(2 * i - 4) + "]}";
  return nodes;
}

TEST(SkyDrops, TheSignBlinksForThreeSecondsAfterFiveAndTheAsteroidDropsAsItGoesOut) {
  for (bool signActive : {false, true}) {
    SCOPED_TRACE(signActive ? "a sign that starts lit blinks in the other phase" : "a sign that starts dark");
    testing::HazardRunner run(testing::HazardArena(
        Drops(R"(, "spawnRandomly": true, "YSpawnPos": 10, "minX": 2, "maxX": 2, "minZ": -3, "maxZ": -3)",
              signActive)));
    run.Frames(1);
    const double start = run.GetWorld().Time();
    // The sign's state in the middle of each half second from 4.75 s on; `lit` for a sign that starts dark.
    const struct {
      double t;
      bool lit;
    } rows[] = {{4.75, false}, {5.25, true}, {5.75, false}, {6.25, true},
                {6.75, false}, {7.25, true}, {7.75, false}};
    for (const auto& r : rows) {
      SCOPED_TRACE(r.t);
      run.AdvanceSeconds(start + r.t - run.GetWorld().Time());
      const bool before = r.t < 5;
      EXPECT_EQ(run.Find("/Sign")->ActiveSelf(), before ? signActive : r.lit != signActive);
      EXPECT_EQ(testing::PoolOut("Asteroid"), 0);
    }
    const Vec3 sign = run.Find("/Sign")->GetTransform().Position();
    EXPECT_LT(glm::distance(sign, Vec3(2, 0.02f, -3)), 1e-4f);  // at the spot, at its own height
    run.AdvanceSeconds(start + 8.05 - run.GetWorld().Time());
    EXPECT_FALSE(run.Find("/Sign")->ActiveSelf());
    ASSERT_EQ(testing::PoolOut("Asteroid"), 1);
    const engine::SceneObject* rock = (*ObjectPooler::instance->Pool("Asteroid"))[0].Get();
    const Vec3 at = rock->GetTransform().Position();
    EXPECT_NEAR(at.x, 2, 1e-4);
    EXPECT_NEAR(at.z, -3, 1e-4);
    EXPECT_NEAR(at.y, 10, 0.1);  // just dropped
    // The second warning starts 5 s after the drop.
    run.AdvanceSeconds(start + 13.25 - run.GetWorld().Time());
    EXPECT_EQ(run.Find("/Sign")->ActiveSelf(), true);
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

TEST(SkyDrops, ABarrelDropsOntoThePlayerOnlyWhileFewerThanTheCapStand) {
  struct Case {
    const char* what;
    int standing;  ///< barrels standing at the warning; the cap is 5
    bool lateOne;  ///< one more barrel appears during the warning
    bool drops;
    bool secondLit;  ///< the next warning blinks: the dropped barrel blew up on the player meanwhile
  };
  const Case cases[] = {
      {"four standing: one more drops", 4, false, true, true},
      {"four at the warning and a fifth during it: the count is not taken again", 4, true, true, false},
      {"five standing: the sign moves under the player but stays dark, nothing drops", 5, false, false,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::HazardRunner run(
        testing::HazardArena(StandingBarrels(c.standing) + Drops(R"(, "YSpawnPos": 6)") + R"(,
        {"template": "TestBarrel", "name": "Late", "active": false, "position": [5, 0.5, 5]})"));
    run.Frames(1);
    const double start = run.GetWorld().Time();
    run.AdvanceSeconds(start + 5.25 - run.GetWorld().Time());
    EXPECT_EQ(run.Find("/Sign")->ActiveSelf(), c.drops);
    const Vec3 player = run.Find("/Player")->GetTransform().Position();
    EXPECT_NEAR(run.Find("/Sign")->GetTransform().Position().x, player.x, 1e-3);
    EXPECT_NEAR(run.Find("/Sign")->GetTransform().Position().z, player.z, 1e-3);
    if (c.lateOne) run.Find("/Late")->SetActive(true);
    run.AdvanceSeconds(start + 8.02 - run.GetWorld().Time());
    ASSERT_EQ(testing::PoolOut("Barrel"), c.drops ? 1 : 0);
    if (c.drops) {
      const engine::SceneObject* barrel = (*ObjectPooler::instance->Pool("Barrel"))[0].Get();
      EXPECT_LT(glm::distance(barrel->GetTransform().Position(), player + Vec3(0, 6, 0)), 0.1f);
      EXPECT_LT(engine::AngleBetween(barrel->GetTransform().Rotation(), engine::EulerToQuat({-90, 0, -90})),
                0.1f);
    }
    // The next check comes a whole cycle later, capped or not.
    run.AdvanceSeconds(start + 13.25 - run.GetWorld().Time());
    EXPECT_EQ(run.Find("/Sign")->ActiveSelf(), c.secondLit);
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

TEST(SkyDrops, SwitchingTheDriverOffMidWarningStopsTheDropAndPutsTheSignOut) {
  testing::HazardRunner run(
      testing::HazardArena(Drops(R"(, "spawnRandomly": true, "YSpawnPos": 10, "maxX": 3, "maxZ": 3)")));
  run.Frames(1);
  const double start = run.GetWorld().Time();
  run.AdvanceSeconds(start + 6.25 - run.GetWorld().Time());
  ASSERT_TRUE(run.Find("/Sign")->ActiveSelf());
  run.Find("/Sky")->SetActive(false);  // the match ended
  EXPECT_FALSE(run.Find("/Sign")->ActiveSelf());
  run.AdvanceSeconds(10);
  EXPECT_EQ(testing::PoolOut("Asteroid"), 0);
  EXPECT_FALSE(run.Find("/Sign")->ActiveSelf());
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(SkyDrops, WithoutASignTheDropsComeUnannouncedAndAMissingPoolIsReportedEachTime) {
  // No sign, and a pool list without "Asteroid": every drop is reported and the cycle goes on.
  std::string scene = testing::HazardArena(R"(, {"name": "Sky", "components": [{"type": "SpawnObjectsInAir",
      "spawnRandomly": true, "detectionInterval": 1, "flickerDuration": 1}]})");
  const std::string pool = R"({"prefabName": "Asteroid", "prefab": "TestAsteroid", "poolSize": 2},)";
  scene.erase(scene.find(pool), pool.size());
  testing::HazardRunner run(scene);
  run.AdvanceSeconds(6.1);  // drops at 2, 4 and 6 s
  EXPECT_EQ(run.Log().Count(engine::LogLevel::Warning, "Prefab name not found in object pool: Asteroid"), 3);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

}  // namespace
}  // namespace game
