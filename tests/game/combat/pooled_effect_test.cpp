// Pooled effects on a shipped level: a blast's effect goes back to its pool when it has played out, so blasts
// one after another reuse the copies the pool was filled with, and only blasts at once make it grow.
#include "game/combat/pooled_effect.h"

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "game/combat/bomb.h"
#include "game/combat/explosion_push.h"
#include "game/combat/object_pooler.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

std::size_t PoolSize(const char* name) {
  const auto* pool = ObjectPooler::instance->Pool(name);
  return pool == nullptr ? 0 : pool->size();
}

int Busy(const char* name) {
  int busy = 0;
  for (const engine::Ref<engine::SceneObject>& copy : *ObjectPooler::instance->Pool(name))
    busy += copy.Exists() && copy->ActiveInHierarchy();
  return busy;
}

class PooledEffects : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(run.LoadLevel("Hexagon")); }
  testing::GameRunner run;
};

TEST_F(PooledEffects, LargeExplosionsOneAfterAnotherReuseThePool) {
  const std::size_t filled = PoolSize("LargeExplosive");
  ASSERT_GT(filled, 1u);
  for (std::size_t i = 0; i < 3 * filled; ++i) {
    ShowLargeExplosion({0, 30, 0});
    run.AdvanceSeconds(2.5);  // longer than the effect plays
  }
  EXPECT_EQ(PoolSize("LargeExplosive"), filled);
  EXPECT_EQ(Busy("LargeExplosive"), 0) << "each copy went back when its particles ended";

  // More at once than the pool holds: it grows, and all of them come back afterwards.
  for (std::size_t i = 0; i < filled + 2; ++i) ShowLargeExplosion({0, 30, 0});
  EXPECT_EQ(PoolSize("LargeExplosive"), filled + 2);
  run.Frames(1);
  EXPECT_EQ(Busy("LargeExplosive"), static_cast<int>(filled + 2)) << "still playing";
  run.AdvanceSeconds(2.5);
  EXPECT_EQ(Busy("LargeExplosive"), 0);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST_F(PooledEffects, BombBurstsOneAfterAnotherReuseThePool) {
  const std::size_t filled = PoolSize("PlayerBombVfx");
  ASSERT_GT(filled, 0u);
  for (std::size_t i = 0; i < 2 * filled + 1; ++i) {
    engine::SceneObject* copy = ObjectPooler::instance->GetObject("Bomb");
    ASSERT_NE(copy, nullptr);
    copy->GetTransform().SetPosition({0, 40, 0});
    Bomb& bomb = *copy->GetComponent<Bomb>();
    bomb.lifeTime = 0.2f;  // bursts in the air, far above anyone
    bomb.SetData(run.Find("/Player"), 1);
    run.AdvanceSeconds(3);
    ASSERT_FALSE(copy->ActiveSelf()) << "the bomb burst";
  }
  EXPECT_EQ(PoolSize("PlayerBombVfx"), filled);
  EXPECT_EQ(Busy("PlayerBombVfx"), 0);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

}  // namespace
}  // namespace game
