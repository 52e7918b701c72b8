// The tile row builder: how many tiles, where, under whom, and a row without a tile template.

#include "game/hazards/new_behaviour_script.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

using engine::Vec3;

/// The game's content plus a 2 m tile.
struct TileContent : engine::Content {
  // The template goes into this object, not into the shared `Content::Default()`, whose root it
  // reuses. A failed add is only recorded, because gtest's fatal ASSERT macros cannot be used in a
  // constructor.
  TileContent() : Content(Content::Default().Root()) {
    EXPECT_TRUE(AddTemplateText("TestTile", R"({"name": "Tile", "tag": "Ground", "components": [
      {"type": "BoxCollider", "size": [2, 0.4, 2]}]})")
                    .Ok());
  }
};
using TileRunner = testing::RunnerWith<TileContent>;

TEST(TileRow, LaysLine1TilesAlongXFromTheBuilderAtHeightZeroAsItsChildren) {
  struct Case {
    const char* what;
    int line1;
    float spacing;
    Vec3 builder;
    float firstX, lastX;
  };
  // `lastX` is builder x + (line1 - 1) * spacing, so four tiles 1.5 apart from -2 end at -2 + 3 *
  // 1.5 = 2.5. The rows that lay nothing never read `firstX` or `lastX`.
  const Case cases[] = {
      {"three tiles two apart", 3, 2, {1, 0, 4}, 1, 5},
      {"a builder 3 m up still lays them at height 0", 4, 1.5f, {-2, 3, -1}, -2, 2.5f},
      {"a negative spacing builds toward -x", 3, -1.5f, {1, 0, 0}, 1, -2},
      {"one tile", 1, 9, {0, 0, 0}, 0, 0},
      {"none for 0", 0, 2, {0, 0, 0}, 0, 0},
      {"none for a negative count", -2, 2, {0, 0, 0}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TileRunner run(R"({"objects": [{"name": "Bridge", "position": [)" + std::to_string(c.builder.x) + ", " +
                   std::to_string(c.builder.y) + ", " + std::to_string(c.builder.z) +
                   R"(], "components": [{"type": "NewBehaviourScript", "Tile": "TestTile", "Line1": )" +
                   std::to_string(c.line1) + R"(, "spacing": )" + std::to_string(c.spacing) + "}]}]}");
    run.Frames(2);
    const engine::Transform& bridge = run.Find("/Bridge")->GetTransform();
    // A negative count expects the same as zero: no children, and the loop below does not run.
    const int expected = c.line1 > 0 ? c.line1 : 0;
    // Fatal on a mismatch, since the loop below indexes children up to `expected`.
    ASSERT_EQ(bridge.ChildCount(), expected);
    for (int k = 0; k < expected; ++k) {
      const Vec3 p = bridge.Child(k)->Position();
      EXPECT_NEAR(p.x, c.firstX + k * c.spacing, 1e-4);
      EXPECT_NEAR(p.y, 0, 1e-5);
      EXPECT_NEAR(p.z, c.builder.z, 1e-5);
      EXPECT_TRUE(bridge.Child(k)->Owner().CompareTag("Ground"));
    }
    if (expected > 0) {
      EXPECT_NEAR(bridge.Child(expected - 1)->Position().x, c.lastX, 1e-4);
    }
    // `XValue` ends one spacing past the last tile and leaves out the builder's x: three tiles two
    // apart give 6, while the last one stands at 1 + 4 = 5.
    EXPECT_FLOAT_EQ(run.Get<NewBehaviourScript>("/Bridge")->XValue, expected * c.spacing);
    run.Frames(3);  // laid once only
    EXPECT_EQ(bridge.ChildCount(), expected);
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

TEST(TileRow, WithoutATileTemplateTheRowIsReportedAndNothingIsLaid) {
  // `Tile` is left out while `Line1` still asks for four tiles, so only the absent template can
  // keep the row empty.
  testing::GameRunner run(R"({"objects": [{"name": "Bridge", "components": [
      {"type": "NewBehaviourScript", "Line1": 4, "spacing": 2}]}]})");
  run.Frames(2);
  EXPECT_EQ(run.Find("/Bridge")->GetTransform().ChildCount(), 0);
  // Exactly one report is expected over both frames, not one per tile or per frame.
  EXPECT_EQ(run.Log().Count(engine::LogLevel::Error, "no Tile template"), 1) << run.Log().Dump();
}

}  // namespace
}  // namespace game
