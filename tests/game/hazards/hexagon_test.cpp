// The falling floor on small floors of plain tiles run through the real frame loop.

#include "game/hazards/hexagon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/scene/content.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

using testing::GameRunner;

constexpr float kTileY = 0.0f;

void AddMaterials() {
  engine::Content& content = engine::Content::Default();
  auto red = std::make_shared<engine::Material>();
  red->name = "TestRed";
  red->color = {1, 0, 0, 1};
  content.AddAsset<engine::Material>("TestRed", red);
  auto own = std::make_shared<engine::Material>();
  own->name = "TestTile";
  content.AddAsset<engine::Material>("TestTile", own);
}

/// `tiles` tiles in a row under /Floor and the falling floor on /Script with the given extra fields.
std::string FloorScene(int tiles, const std::string& hexagonFields) {
  AddMaterials();
  std::string floor, list;
  for (int i = 0; i < tiles; ++i) {
    floor += std::string(i ? "," : "") + R"({"name": "Tile)" + std::to_string(i) + R"(", "position": [)" +
             std::to_string(i * 2) + R"(, 0, 0], "components": [
        {"type": "MeshRenderer", "mesh": "HexPrism", "materials": ["TestTile", "TestTile"]},
        {"type": "BoxCollider", "size": [2, 0.4, 2]}]})";
    list += std::string(i ? "," : "") + "\"/Floor/Tile" + std::to_string(i) + "\"";
  }
  return R"({"objects": [{"name": "Floor", "children": [)" + floor + R"(]},
    {"name": "Script", "components": [{"type": "Hexagon", "RedMat": "TestRed", "AllPlatforms": [)" +
         list + "]" + hexagonFields + "}]}]}";
}

struct Floor {
  explicit Floor(GameRunner& run, int tiles) {
    for (int i = 0; i < tiles; ++i) {
      engine::SceneObject* o = run.Find("/Floor/Tile" + std::to_string(i));
      objects.push_back(o);
      renderers.push_back(o->GetComponent<engine::MeshRenderer>());
    }
  }
  [[nodiscard]] bool Red(int i) const {
    for (const auto& m : renderers[i]->materials) {
      if (m.name == "TestRed") return true;
    }
    return false;
  }
  [[nodiscard]] float Y(int i) const { return objects[i]->GetTransform().Position().y; }
  [[nodiscard]] bool Busy(int i) const { return Red(i) || (Y(i) < kTileY && Y(i) > kTileY - 5); }
  [[nodiscard]] int Down() const {
    int n = 0;
    for (std::size_t i = 0; i < objects.size(); ++i) n += Y(static_cast<int>(i)) < kTileY ? 1 : 0;
    return n;
  }
  std::vector<engine::SceneObject*> objects;
  std::vector<engine::MeshRenderer*> renderers;
};

TEST(Hexagon, NothingFallsWhenTheListHoldsNoMoreThanTheLimit) {
  struct Case {
    int tiles;
    int limited;
    const char* why;
  };
  const Case cases[] = {
      {3, 3, "limit equal to the count"},
      {3, 7, "limit above the count"},
      {0, 0, "empty list, limit zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    GameRunner run(
        FloorScene(c.tiles, ", \"waiting_Time\": 0.1, \"limitedPlatforms\": " + std::to_string(c.limited)));
    Floor floor(run, c.tiles);
    run.AdvanceSeconds(10);
    EXPECT_EQ(floor.Down(), 0);
    for (int i = 0; i < c.tiles; ++i) EXPECT_FALSE(floor.Red(i));
    EXPECT_FALSE(run.Get<Hexagon>("/Script")->isFlickeringOrFalling);
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

// One tile through its whole life: no warning before waiting_Time, a flicker that alternates and ends on the
// tile's own materials, then a sink of exactly 5 m in 0.8 s with x and z kept.
TEST(Hexagon, OneTileWaitsFlickersAndSinks) {
  GameRunner run(FloorScene(1, R"(, "waiting_Time": 2, "flickerDuration": 1, "flickerInterval": 0.1)"));
  Floor floor(run, 1);
  run.AdvanceSeconds(1.9);
  EXPECT_FALSE(floor.Red(0)) << "the first tile waits waiting_Time before its warning";
  EXPECT_FALSE(run.Get<Hexagon>("/Script")->isFlickeringOrFalling);

  int redFrames = 0, ownFrames = 0, switches = 0;
  bool wasRed = false;
  double flickerEnd = 0;
  while (floor.Y(0) == kTileY && run.GetWorld().Time() < 5) {
    run.Frames(1);
    const bool red = floor.Red(0);
    switches += red != wasRed ? 1 : 0;
    wasRed = red;
    (red ? redFrames : ownFrames) += 1;
    if (red) flickerEnd = run.GetWorld().Time();
  }
  EXPECT_GT(switches, 6) << "red and own material take turns";
  EXPECT_GT(redFrames, 0);
  EXPECT_GT(ownFrames, 0);
  EXPECT_FALSE(floor.Red(0)) << "the flicker ends on the tile's own material";
  EXPECT_EQ(floor.renderers[0]->materials.size(), 2u);
  EXPECT_GE(flickerEnd, 2.9);
  EXPECT_LE(flickerEnd, 3.0 + 0.3) << "the overrun is at most two intervals (and a frame's rounding)";
  EXPECT_TRUE(run.Get<Hexagon>("/Script")->isFlickeringOrFalling);

  const double fallStart = run.GetWorld().Time();
  while (floor.Y(0) > kTileY - 5 && run.GetWorld().Time() < fallStart + 2) {
    EXPECT_LT(floor.Y(0), kTileY + 1e-6);
    run.Frames(1);
  }
  EXPECT_NEAR(run.GetWorld().Time() - fallStart, 0.8, 0.05);
  EXPECT_FLOAT_EQ(floor.Y(0), kTileY - 5);
  EXPECT_FLOAT_EQ(floor.objects[0]->GetTransform().Position().x, 0);
  EXPECT_FALSE(run.Get<Hexagon>("/Script")->isFlickeringOrFalling);
  EXPECT_TRUE(run.Get<Hexagon>("/Script")->AllPlatforms.empty());
}

// Code defaults with waiting_Time 1: a tile is busy a little over 3.8 s; the turns meanwhile choose nothing,
// and the next tile starts on the first turn after the last one landed. Never two tiles at once.
TEST(Hexagon, TurnsWhileATileIsBusyChooseNothing) {
  GameRunner run(FloorScene(4, R"(, "waiting_Time": 1)"));
  Floor floor(run, 4);
  std::vector<double> started(4, -1), landed(4, -1);
  while (run.GetWorld().Time() < 14) {
    run.Frames(1);
    int busy = 0;
    for (int i = 0; i < 4; ++i) {
      busy += floor.Busy(i) ? 1 : 0;
      if (started[i] < 0 && floor.Red(i)) started[i] = run.GetWorld().Time();
      if (landed[i] < 0 && floor.Y(i) == kTileY - 5) landed[i] = run.GetWorld().Time();
    }
    ASSERT_LE(busy, 1) << "at t=" << run.GetWorld().Time();
  }
  std::vector<int> order;
  for (int k = 0; k < 3; ++k) {
    int next = -1;
    for (int i = 0; i < 4; ++i) {
      if (started[i] >= 0 && (next < 0 || started[i] < started[next])) {
        bool used = false;
        for (int o : order) used = used || o == i;
        if (!used) next = i;
      }
    }
    ASSERT_GE(next, 0) << "three tiles fall within 14 s";
    order.push_back(next);
  }
  const double first = started[order[0]];
  EXPECT_NEAR(first, 1.0, 0.05);
  EXPECT_GT(landed[order[0]] - first, 3.8);
  EXPECT_LT(landed[order[0]] - first, 4.0 + 0.1);
  const double second = started[order[1]];
  EXPECT_GT(second, landed[order[0]]);
  EXPECT_LT(second - landed[order[0]], 1.0 + 0.05) << "chosen on the first turn after landing";
  EXPECT_NEAR(second - first, 4.0, 0.15) << "the turns at +1, +2 and +3 s were skipped";
}

TEST(Hexagon, TenTilesWithThreeKeptLetExactlySevenFallOnce) {
  GameRunner run(FloorScene(10, R"(, "waiting_Time": 0.1, "limitedPlatforms": 3, "flickerDuration": 0.2)"));
  Floor floor(run, 10);
  run.AdvanceSeconds(40);
  EXPECT_EQ(floor.Down(), 7);
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(floor.Y(i) == kTileY || floor.Y(i) == kTileY - 5) << "tile " << i << " fell at most once";
    EXPECT_FALSE(floor.Red(i));
  }
  auto* hexagon = run.Get<Hexagon>("/Script");
  EXPECT_EQ(hexagon->AllPlatforms.size(), 3u);
  for (const auto& kept : hexagon->AllPlatforms) EXPECT_EQ(kept->GetTransform().Position().y, kTileY);
}

// A frame longer than the fall: the first pass places the tile at its start, the next snaps it to the end.
TEST(Hexagon, AFrameLongerThanTheFallSnapsToTheEnd) {
  GameRunner run(FloorScene(1, R"(, "waiting_Time": 0.1, "flickerDuration": 0.05, "flickerInterval": 0.02)"));
  Floor floor(run, 1);
  while (!floor.Red(0) && run.GetWorld().Time() < 2) run.Frames(1);
  while (floor.Red(0) || !run.Get<Hexagon>("/Script")->isFlickeringOrFalling) run.Frames(1);
  // The flicker is over; frames from here on are 0.9 s of game time.
  run.GetWorld().SetTimeScale(0.9f / static_cast<float>(engine::World::kHeadlessFrameTime));
  run.GetWorld().Frame(engine::World::kHeadlessFrameTime);
  EXPECT_EQ(floor.Y(0), kTileY) << "first pass at the start";
  run.GetWorld().Frame(engine::World::kHeadlessFrameTime);
  EXPECT_FLOAT_EQ(floor.Y(0), kTileY - 5);
  EXPECT_FALSE(run.Get<Hexagon>("/Script")->isFlickeringOrFalling);
}

// The match switches the level script off when it ends: the tile in flight stays where it is and nothing else
// is chosen. A tile that is gone is named in the log, and no crash follows.
TEST(Hexagon, DeactivationStopsEverythingAndAMissingTileIsLogged) {
  {
    GameRunner run(FloorScene(3, R"(, "waiting_Time": 0.1, "flickerDuration": 0.1)"));
    Floor floor(run, 3);
    while (floor.Down() == 0 && run.GetWorld().Time() < 3) run.Frames(1);
    run.Frames(10);
    run.Find("/Script")->SetActive(false);
    std::vector<float> ys{floor.Y(0), floor.Y(1), floor.Y(2)};
    run.AdvanceSeconds(5);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(floor.Y(i), ys[static_cast<std::size_t>(i)]);
    EXPECT_EQ(floor.Down(), 1);
  }
  {
    GameRunner run(FloorScene(1, R"(, "waiting_Time": 0.1)"));
    run.GetWorld().Destroy(run.Find("/Floor/Tile0"));
    run.AdvanceSeconds(1);
    EXPECT_GE(run.Log().Count(engine::LogLevel::Error, "FlickerAndFall"), 1) << run.Log().Dump();
  }
}

}  // namespace
}  // namespace game
