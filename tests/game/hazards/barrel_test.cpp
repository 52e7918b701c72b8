// Explosive barrels: who sets them off, what the blast costs and how it flings, on the hazard arena.

#include "game/hazards/barrel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/fx/particle_effect.h"
#include "engine/physics/rigid_body.h"
#include "game/combat/health.h"
#include "game/player/player_movement.h"
#include "tests/game/hazards/hazard_arena.h"
#include "tests/game/play_recorder.h"

namespace game {
namespace {

using engine::Vec3;
using testing::GameRunner;

constexpr float kDegrees = 180.0f / 3.14159265f;

/// A barrel at (x, y, z).
std::string BarrelAt(const std::string& name, float x, float y, float z) {
  return R"(, {"template": "TestBarrel", "name": ")" + name + R"(", "position": [)" + std::to_string(x) +
         ", " + std::to_string(y) + ", " + std::to_string(z) + "]}";
}

TEST(Barrel, OnlyACharacterSetsItOffAndTheBlastCostsFiftyOnTopOfTheKnockback) {
  struct Case {
    const char* what;
    const char* other;   ///< what touches the barrel
    bool blows;          ///< the barrel goes, with its sound and effect
    float playerHealth;  ///< afterwards, of 100
    float enemyHealth;   ///< afterwards, of 100; the player's power is 20
  };
  const Case cases[] = {
      {"the player: knocked back, loses 50", "/Player", true, 50, 100},
      {"an enemy: loses the player's power by its knockback, then 50", "/Enemy", true, 100, 30},
      {"the ground", "/Ground", false, 100, 100},
      {"another barrel", "/Other", false, 100, 100},
      {"a bomb", "/Pooler/TestBomb", false, 100, 100},
      {"a ragdoll bone of the player is not the character", "/Player/hip", false, 100, 100},
      {"something tagged \"Player\" with no controller blows it up, hurting nobody", "/Dummy", true, 100,
       100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::HazardRunner run(
        testing::HazardArena(testing::ArenaEnemyAt("Enemy", 4, 0) + BarrelAt("Barrel", 1.5f, 1.2f, 0) +
                             BarrelAt("Other", -3, 0.5f, 3) +
                             R"(, {"name": "Dummy", "tag": "Player", "position": [-3, 0.5, -3],
                                             "components": [{"type": "BoxCollider"}]})"));
    testing::PlayRecorder sounds(run.GetWorld());
    testing::Release(run, "/Enemy");  // in a match, so it knows the player whose power it loses
    run.Frames(1);
    run.Get<PlayerMovement>("/Player")->PlayerPower = 20;
    run.Find("/Pooler/TestBomb")->SetActive(true);
    auto* barrel = run.Get<Barrel>("/Barrel");
    run.Find("/Barrel")->GetTransform().SetPosition({1.5f, 1.2f, 0});  // back where it stood before it fell
    barrel->OnContact(testing::ContactWith(*run.Find(c.other)));

    EXPECT_EQ(!run.Find("/Barrel")->ActiveSelf(), c.blows);
    EXPECT_EQ(sounds.Count("BigExplosion"), c.blows ? 1 : 0);
    EXPECT_EQ(testing::PoolOut("LargeExplosive"), c.blows ? 1 : 0);
    if (c.blows) {
      engine::SceneObject* blast = (*ObjectPooler::instance->Pool("LargeExplosive"))[0].Get();
      EXPECT_LT(glm::distance(blast->GetTransform().Position(), Vec3(1.5f, 1.2f, 0)), 1e-4f);
      EXPECT_TRUE(blast->GetComponent<engine::ParticleEffect>()->IsPlaying());
    }
    EXPECT_FLOAT_EQ(run.Get<Health>("/Player")->currentHealth, c.playerHealth);
    EXPECT_FLOAT_EQ(run.Get<Health>("/Enemy")->currentHealth, c.enemyHealth);
    EXPECT_EQ(run.Get<PlayerMovement>("/Player")->gettingDamage, c.playerHealth < 100);
    EXPECT_EQ(run.Get<AIMovement>("/Enemy")->gettingDamage, c.enemyHealth < 100);
    if (std::string(c.other) == "/Player") {
      // The hip, level with the barrel 1.5 m away, flies off at 10 N·s about 79 degrees above the horizontal.
      const Vec3 v = run.Get<engine::RigidBody>("/Player/hip")->Velocity();
      EXPECT_NEAR(glm::length(v) * 10, 10, 1e-3);  // on its 10 kg
      EXPECT_LT(v.x, 0);                           // away from the barrel
      EXPECT_NEAR(std::atan2(v.y, std::hypot(v.x, v.z)) * kDegrees, std::atan(5.0f) * kDegrees, 0.1);
    }
    if (c.blows) {  // a second touch of a blown barrel changes nothing
      barrel->OnContact(testing::ContactWith(*run.Find("/Enemy")));
      EXPECT_EQ(sounds.Count("BigExplosion"), 1);
      EXPECT_FLOAT_EQ(run.Get<Health>("/Enemy")->currentHealth, c.enemyHealth);
    }
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

TEST(Barrel, FallingOntoTheGroundOrAnotherBarrelLeavesItWholeAndOntoThePlayerBlowsItInThatStep) {
  testing::HazardRunner run(testing::HazardArena(BarrelAt("Low", 3, 0.5f, 3) + BarrelAt("High", 3, 2.5f, 3) +
                                                 BarrelAt("OnPlayer", 0, 3.5f, 0)));
  testing::PlayRecorder sounds(run.GetWorld());
  auto* player = run.Get<PlayerMovement>("/Player");
  while (run.Find("/OnPlayer")->ActiveSelf() && run.GetWorld().Time() < 2) {
    run.PhysicsSteps(1);
    // Gone in the very step of the touch: the player never stands under a live barrel in ragdoll.
    EXPECT_EQ(player->gettingDamage, !run.Find("/OnPlayer")->ActiveSelf());
  }
  EXPECT_FALSE(run.Find("/OnPlayer")->ActiveSelf());
  EXPECT_FLOAT_EQ(run.Get<Health>("/Player")->currentHealth, 50);
  run.AdvanceSeconds(1.5);  // the high barrel has landed on the low one
  EXPECT_TRUE(run.Find("/Low")->ActiveSelf());
  EXPECT_TRUE(run.Find("/High")->ActiveSelf());
  EXPECT_GT(run.Find("/High")->GetTransform().Position().y, 1.2f);
  EXPECT_EQ(sounds.Count("BigExplosion"), 1);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

}  // namespace
}  // namespace game
