/*
 * Runs EnemySpawner on small generated scenes and checks which enemies appear and where.
 * LineupContent supplies three one-object templates, and LineupScene writes a scene that names
 * them beside a chosen number of spawn points. The first test runs each case with twelve random
 * seeds and finds the result through the "Enemy" tag. The second calls the static draw directly,
 * with slot counts it must refuse.
 */
#include "game/match/enemy_spawner.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

using engine::Vec3;

/// The game's content plus three one-object enemy templates.
struct LineupContent : engine::Content {
  LineupContent() : Content(Content::Default().Root()) {
    for (const char* name : {"LineupA", "LineupB", "LineupC"}) {
      EXPECT_TRUE(AddTemplateText(name, std::string(R"({"name": ")") + name + R"(", "tag": "Enemy"})").Ok());
    }
  }
};
using LineupRunner = testing::RunnerWith<LineupContent>;

/// A spawner with the three templates and `points` spawn points at (10 i, 0, 0) turned 10 i degrees.
std::string LineupScene(int points) {
  std::string spawns;
  std::string refs;
  for (int i = 0; i < points; ++i) {
    // Each point has its own yaw as well as its own x, so an enemy given another point's rotation
    // is caught: i = 2 stands at x = 20, turned 20 degrees.
    spawns += R"(, {"name": "Spawn)" + std::to_string(i) + R"(", "position": [)" + std::to_string(10 * i) +
              R"(, 0, 0], "rotation": [0, )" + std::to_string(10 * i) + ", 0]}";
    refs += std::string(i == 0 ? "" : ", ") + "\"/Spawn" + std::to_string(i) + "\"";
  }
  return R"({"objects": [{"name": "Spawner", "components": [{"type": "EnemySpawner",
      "enemies": ["LineupA", "LineupB", "LineupC"], "waypoints": [)" +
         refs + "]}]}" + spawns + "]}";
}

TEST(Lineup, OneEnemyPerSpawnPointOrNoneAtAll) {
  struct Case {
    const char* what;
    int points;
    bool error;
  };
  const Case cases[] = {
      {"no spawn points: nothing, quietly", 0, false},
      {"fewer points than templates: two of the three", 2, false},
      {"as many points as templates: every template once", 3, false},
      {"one point too many: the error and no enemy at all", 4, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::set<std::string> orders;
    for (std::uint64_t seed = 1; seed <= 12; ++seed) {
      LineupRunner run(LineupScene(c.points), seed);
      run.Frames(1);
      const std::vector<engine::SceneObject*> spawned = run.GetWorld().FindObjectsWithTag("Enemy");
      EXPECT_EQ(run.Log().Contains(engine::LogLevel::Error,
                                   "There are not enough enemies to assign to each waypoint."),
                c.error);
      EXPECT_EQ(run.ErrorCount(), c.error ? 1 : 0) << run.Log().Dump();
      ASSERT_EQ(static_cast<int>(spawned.size()), c.error ? 0 : c.points);
      std::set<std::string> names;
      std::string order;
      for (engine::SceneObject* enemy : spawned) {
        names.insert(enemy->Name());
        // The last letter tells the templates apart: LineupB, LineupA, LineupC is recorded as
        // "BAC".
        order += enemy->Name().back();
        EXPECT_EQ(enemy->GetTransform().Parent(), nullptr);  // a free object
        // At its own spawn point, in its rotation: the points stand 10 m apart along x.
        const int i = static_cast<int>(enemy->GetTransform().Position().x / 10 + 0.5f);
        // Adding 0.5 before the cast rounds to the nearest point: x = 19.9999 gives 2.49999 and so
        // 2, where plain truncation would pick point 1.
        const engine::Transform& point = run.Find("/Spawn" + std::to_string(i))->GetTransform();
        EXPECT_LT(glm::distance(enemy->GetTransform().Position(), point.Position()), 1e-4f);
        EXPECT_LT(engine::AngleBetween(enemy->GetTransform().Rotation(), point.Rotation()), 0.1f);  // degrees
      }
      EXPECT_EQ(names.size(), spawned.size());  // never one twice
      orders.insert(order);
    }
    // Three templates have six possible orders, so a single order over twelve seeds would point to
    // a draw that ignores the seed.
    if (c.points == 3) {
      EXPECT_GT(orders.size(), 1u);  // the line-up changes with the random source
    }
  }
}

TEST(Lineup, TheDrawRefusesMoreSlotsThanTemplatesInsteadOfLoopingForever) {
  LineupRunner run;
  std::vector<engine::TemplateRef> two = {engine::FindTemplate(run.TestContent(), "LineupA"),
                                          engine::FindTemplate(run.TestContent(), "LineupB")};
  EXPECT_TRUE(EnemySpawner::SelectRandomEnemies(two, 3).empty());
  EXPECT_TRUE(EnemySpawner::SelectRandomEnemies(two, -1).empty());
  // One error for each refused call, 3 slots and -1. The count is read before the valid draw
  // below, which takes both templates.
  EXPECT_EQ(run.ErrorCount(), 2);
  EXPECT_EQ(EnemySpawner::SelectRandomEnemies(two, 2).size(), 2u);
}

}  // namespace
}  // namespace game
