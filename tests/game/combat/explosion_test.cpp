// The explosion of a bomb: who is hit by which thrower, the radius, the once-per-explosion rule and the push.

#include <gtest/gtest.h>

#include <functional>

#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/combat/bomb.h"
#include "game/combat/health.h"
#include "game/combat/object_pooler.h"
#include "game/enemy/ai_movement.h"
#include "game/player/player_movement.h"
#include "tests/game/enemy/enemy_arena.h"

namespace game {
namespace {

using engine::Vec3;

class Explosion : public ::testing::Test {
 protected:
  void Build(std::string_view extraObjects) {
    run.reset();  // one world at a time
    run = std::make_unique<testing::EnemyRunner>(testing::EnemyArena(extraObjects));
    run->Frames(1);
    player = run->Get<PlayerMovement>("/Player");
    player->PlayerPower = 25;  // what every enemy loses
    player->EnemyPower = 15;   // what the player loses
  }
  /// Releases the enemies and lets everyone settle on the floor.
  void ReleaseAll(std::initializer_list<const char*> enemies) {
    for (const char* path : enemies) testing::Release(*run, path);
    run->AdvanceSeconds(0.3);
  }
  /// A bomb of `thrower` blasting at `at`, as the fuse leaves it: deactivated, then the explosion.
  Bomb& Blast(Vec3 at, int thrower, const std::function<void(Bomb&)>& configure = {}) {
    engine::SceneObject* copy = ObjectPooler::instance->GetObject("Bomb");
    Bomb& bomb = *copy->GetComponent<Bomb>();
    if (configure) configure(bomb);
    copy->SetActive(false);
    copy->GetTransform().SetPosition(at);
    bomb.BombThrowerIndex = static_cast<float>(thrower);
    run->GetWorld().Guard(&bomb, "CheckPlayersInContact", [&] { bomb.CheckPlayersInContact(); });
    return bomb;
  }
  [[nodiscard]] float HealthOf(std::string_view path) const { return run->Get<Health>(path)->currentHealth; }

  std::unique_ptr<testing::GameRunner> run;
  PlayerMovement* player = nullptr;
};

TEST_F(Explosion, WhoIsHitDependsOnTheThrowersIndex) {
  struct Case {
    const char* what;
    int thrower;
    bool player, twoA, twoB, zero;  ///< hit: the player, the two enemies of index 2, the enemy of index 0
  };
  const Case cases[] = {
      {"the player's bomb hits every enemy, never the player", 1, false, true, true, true},
      {"an index-2 bomb spares both index-2 enemies", 2, true, false, false, true},
      {"an index-0 bomb spares the index-0 enemy", 0, true, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(testing::ArenaEnemyAt("TwoA", 3, 0) + testing::ArenaEnemyAt("TwoB", -3, 0) +
          testing::ArenaEnemyAt("Zero", 0, 3, R"("AIMovement": {"PlayerIndex": 0})"));
    ReleaseAll({"/TwoA", "/TwoB", "/Zero"});
    Blast({0, 1, 0}, c.thrower);
    EXPECT_EQ(player->gettingDamage, c.player);
    EXPECT_FLOAT_EQ(HealthOf("/Player"), c.player ? 85 : 100);
    const struct {
      const char* path;
      bool hit;
    } enemies[] = {{"/TwoA", c.twoA}, {"/TwoB", c.twoB}, {"/Zero", c.zero}};
    for (const auto& e : enemies) {
      SCOPED_TRACE(e.path);
      EXPECT_EQ(run->Get<AIMovement>(e.path)->gettingDamage, e.hit);
      EXPECT_FLOAT_EQ(HealthOf(e.path), e.hit ? 75 : 100);  // the player's power, whoever threw
    }
    EXPECT_EQ(run->ErrorCount(), 0) << run->Log().Dump();
  }
}

TEST_F(Explosion, TheRadiusIsChosenByTheThrowersIndex) {
  struct Case {
    const char* what;
    int thrower;
    float playerRadius, enemyRadius;
    bool hit;
  };
  // The enemy's capsule begins 3.5 m from the blast.
  const Case cases[] = {
      {"the player's bomb reaches with PlayerexplosionRadius", 1, 4, 2, true},
      {"the player's bomb ignores EnemyexplosionRadius", 1, 2, 4, false},
      {"an enemy's bomb reaches with EnemyexplosionRadius", 2, 2, 4, true},
      {"an enemy's bomb ignores PlayerexplosionRadius", 2, 4, 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(testing::ArenaEnemyAt("Target", 10, 0, R"("AIMovement": {"PlayerIndex": 0})"));
    ReleaseAll({"/Target"});
    Blast({6, 1, 0}, c.thrower, [&](Bomb& b) {
      b.PlayerexplosionRadius = c.playerRadius;
      b.EnemyexplosionRadius = c.enemyRadius;
    });
    EXPECT_EQ(run->Get<AIMovement>("/Target")->gettingDamage, c.hit);
  }
}

TEST_F(Explosion, OneBoneInsideTheRadiusIsEnoughAndACharacterIsHitOncePerBlast) {
  struct Case {
    const char* what;
    Vec3 fromArm;  ///< the blast's place from the arm bone
    float radius;
  };
  const Case cases[] = {
      {"beside the arm: only the arm bone is in range", {1.3f, 0, 0}, 1.4f},
      {"on the body: the capsule and both bones are in range", {-1.5f, -0.5f, 0}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(testing::ArenaEnemyAt("Target", 0, 6));
    ReleaseAll({"/Target"});
    // The bones' colliders in the world (as while limp); the arm reaches 1.5 m to the right of the capsule.
    run->Get<engine::Collider>("/Target/arm")->SetEnabled(true);
    run->Get<engine::Collider>("/Target/hip")->SetEnabled(true);
    run->PhysicsSteps(1);
    const Vec3 arm = run->Find("/Target/arm")->GetTransform().Position();
    Blast(arm + c.fromArm, 1, [&](Bomb& b) { b.PlayerexplosionRadius = c.radius; });
    EXPECT_TRUE(run->Get<AIMovement>("/Target")->gettingDamage);
    EXPECT_FLOAT_EQ(HealthOf("/Target"), 75);  // one knockback's damage
    run->PhysicsSteps(1);
    const float away = c.fromArm.x > 0 ? -1.0f : 1.0f;
    EXPECT_GT(run->Get<engine::RigidBody>("/Target/arm")->Velocity().x * away, 1);  // flung from the blast
  }
}

TEST_F(Explosion, AnEnemyInKnockbackIsImmuneToASecondExplosion) {
  Build(testing::ArenaEnemyAt("Target", 0, 6));
  ReleaseAll({"/Target"});
  Blast({-1, 1, 6}, 1);
  run->PhysicsSteps(1);
  auto* hip = run->Get<engine::RigidBody>("/Target/hip");
  const Vec3 flung = hip->Velocity();
  ASSERT_GT(flung.x, 1);
  Blast({1, 1, 6}, 1, [](Bomb& b) { b.explosionForce = 5000; });
  EXPECT_FLOAT_EQ(HealthOf("/Target"), 75);
  run->PhysicsSteps(1);
  EXPECT_GT(hip->Velocity().x, 0);  // not pushed back the other way
}

TEST_F(Explosion, TheSamePushAtAnyDistanceTiltedUpByYForce) {
  struct Case {
    const char* what;
    Vec3 offset;  ///< the prop's centre from the blast
    float yForce;
    Vec3 direction;  ///< of the push, or zero
  };
  const Vec3 diagonal = glm::normalize(Vec3(1, 1, 0));
  const Case cases[] = {
      {"at the centre with yForce 0: no push", {0, 0, 0}, 0, {0, 0, 0}},
      {"at the centre with yForce 1: straight up", {0, 0, 0}, 1, {0, 1, 0}},
      {"at the centre with yForce -1: straight down", {0, 0, 0}, -1, {0, -1, 0}},
      {"level, yForce 0: level", {2, 0, 0}, 0, {1, 0, 0}},
      {"level, yForce 1: 45 degrees", {2, 0, 0}, 1, diagonal},
      // The level part of the unit direction (0.8) with yForce as its upward part, at full size.
      {"farther and higher, yForce 1", {4, 3, 0}, 1, glm::normalize(Vec3(0.8f, 1, 0))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Vec3 centre{0, 5, 10};
    const Vec3 at = centre + c.offset;
    Build(R"(, {"name": "Crate", "tag": "Impact", "position": [)" + std::to_string(at.x) + ", " +
          std::to_string(at.y) + ", " + std::to_string(at.z) + R"(], "components": [
            {"type": "RigidBody", "mass": 10, "useGravity": false}, {"type": "BoxCollider"}]})");
    auto* crate = run->Get<engine::RigidBody>("/Crate");
    Blast(centre, 1, [&](Bomb& b) {
      b.yForce = c.yForce;
      b.explosionForce = 50;
    });
    run->PhysicsSteps(1);
    EXPECT_LT(glm::distance(crate->Velocity(), c.direction * 5.0f), 1e-3f);  // 50 N·s on 10 kg
  }
}

}  // namespace
}  // namespace game
