#include "game/hazards/touch_to_die.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/camera/virtual_camera.h"
#include "engine/core/world.h"
#include "engine/fx/particle_effect.h"
#include "engine/physics/rigid_body.h"
#include "game/combat/health.h"
#include "game/combat/object_pooler.h"
#include "game/combat/ragdol_maintainer.h"
#include "game/match/game_manager.h"
#include "tests/game/enemy/enemy_arena.h"
#include "tests/game/match/match_fixture.h"

namespace game {
namespace {

constexpr double kFrame = engine::World::kHeadlessFrameTime;

/// A kill zone whose top lies 3 m below the ground level, with nothing in between, and `extraObjects`.
std::string ZoneScene(bool trigger, const std::string& extraObjects) {
  return std::string(R"({"objects": [
    {"name": "Pooler", "components": [{"type": "ObjectPooler", "poolItems": [
      {"prefabName": "LargeExplosive", "prefab": "TestBombVfx", "poolSize": 1}]}]},
    {"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager"}]},
    {"name": "Managers", "components": [{"type": "GameManager", "uIManager": "/Managers:UiSpy"},
      {"type": "UiSpy", "DeathCounter": "/Canvas/Counter", "scoreText": "/Canvas/Counter"}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "Counter", "components": [{"type": "RectTransform"}, {"type": "RichTextLabel"}]}]},
    {"name": "Anchor", "position": [0, 20, 0]},
    {"name": "FollowCam", "components": [{"type": "VirtualCamera", "follow": "/Anchor"}]},
    {"name": "Zone", "position": [0, -5, 0], "components": [
      {"type": "BoxCollider", "size": [20, 4, 20], "isTrigger": )") +
         (trigger ? "true" : "false") + R"(},
      {"type": "TouchToDie", "playerFollowCam": "/FollowCam"}]})" +
         extraObjects + "]}";
}

class KillZone : public ::testing::Test {
 protected:
  void SetUp() override { testing::UiSpy::Register(); }
};

TEST_F(KillZone, ACharacterThatFallsInDiesWhateverItsHitPointsAndAnEnemyIsSwitchedOff) {
  struct Case {
    const char* what;
    const char* tag;
    float hitPoints;
    bool limb;     ///< only the hip bone falls in (ragdoll on, the root held in the air)
    bool trigger;  ///< a volume, or a solid zone that is touched
  };
  const Case cases[] = {
      {"an enemy's root collider enters", "Enemy", 100, false, true},
      {"a tough enemy's limb enters", "Enemy", 300, true, true},
      {"the player's root collider enters", "Player", 100, false, true},
      {"a player tougher than two hits enters: dies all the same, so the match is decided", "Player", 300,
       false, true},
      {"a tough player's limb enters", "Player", 300, true, true},
      {"an enemy's root touches a solid zone", "Enemy", 300, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::EnemyRunner run(ZoneScene(c.trigger, std::string(R"(, {"template": "ArenaEnemy", "name": "Who",
        "tag": ")") + c.tag + R"(", "position": [0, 1, 0], "set": {"": {"Health": {"maxHealth": )" +
                                                      std::to_string(c.hitPoints) + "}}}}"));
    engine::SceneObject* who = run.Find("/Who");
    if (c.limb) {
      run.Find("/Who/arm")->SetActive(false);  // one limb
      run.Get<RagdolMaintainer>("/Who")->TurnOnRagdoll();
    }
    GameManager::instance->totalEnemies = 2;  // as if a match with another enemy left were running
    auto* health = run.Get<Health>("/Who");
    while (health->currentHealth == c.hitPoints && run.GetWorld().Time() < 3) run.PhysicsSteps(1);
    const double entered = run.GetWorld().Time();
    ASSERT_LT(entered, 3) << "never reached the zone";
    EXPECT_LE(health->currentHealth, 0);

    const bool player = std::string(c.tag) == "Player";
    auto* spy = run.Get<testing::UiSpy>("/Managers");
    // The death is reported at once, and once (the stand-in character reports as an enemy whatever its tag).
    EXPECT_EQ(spy->CounterText(), "1/2");
    EXPECT_EQ(run.Get<engine::VirtualCamera>("/FollowCam")->follow.Exists(), !player);
    run.AdvanceSeconds(entered + AIMovement::kSwitchOffDelay - 0.1 - run.GetWorld().Time());
    EXPECT_TRUE(who->ActiveSelf());
    run.AdvanceSeconds(0.1 + 2 * kFrame);
    EXPECT_EQ(who->ActiveSelf(), player);  // an enemy goes 3 s after entering
    EXPECT_EQ(spy->CounterText(), "1/2");
    if (player) {
      // The ragdoll freezes where it lies 5 s after the entry.
      run.AdvanceSeconds(entered + RagdolMaintainer::kFreezeDelay + 2 * kFrame - run.GetWorld().Time());
      EXPECT_TRUE(run.Get<engine::RigidBody>("/Who/hip")->IsKinematic());
      EXPECT_TRUE(run.Get<engine::RigidBody>("/Who")->IsKinematic());
    }
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

TEST_F(KillZone, ABarrelBlowsUpAtTheZoneOnlyWhenItEntersTheVolume) {
  for (bool trigger : {true, false}) {
    SCOPED_TRACE(trigger ? "a volume: the barrel is blown up at the zone" : "a solid zone: nothing happens");
    testing::EnemyRunner run(ZoneScene(trigger, R"(,
      {"name": "Barrel", "tag": "Barel", "position": [6, 0, 3], "components": [
        {"type": "RigidBody", "mass": 20}, {"type": "BoxCollider"}]},
      {"name": "Crate", "position": [-6, 0, 3], "components": [{"type": "RigidBody"}, {"type": "BoxCollider"}]})"));
    run.AdvanceSeconds(1.5);  // both have reached the zone
    engine::SceneObject* blast = (*ObjectPooler::instance->Pool("LargeExplosive"))[0].Get();
    EXPECT_EQ(!run.Find("/Barrel")->ActiveSelf(), trigger);
    EXPECT_TRUE(run.Find("/Crate")->ActiveSelf());  // another tag passes
    EXPECT_EQ(blast->ActiveSelf(), trigger);
    if (trigger) {
      EXPECT_LT(glm::distance(blast->GetTransform().Position(), engine::Vec3(0, -5, 0)), 1e-4f);
      EXPECT_TRUE(blast->GetComponent<engine::ParticleEffect>()->IsPlaying());
    }
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

// An asteroid that misses the ground falls into the kill zone and goes back to its pool there, without a
// blast nobody would see; on a solid zone it does what it does on any other object that is not the ground.
TEST_F(KillZone, AnAsteroidThatMissedTheGroundIsSwitchedOffInTheVolume) {
  for (bool trigger : {true, false}) {
    SCOPED_TRACE(trigger ? "a volume" : "a solid zone");
    testing::EnemyRunner run(ZoneScene(trigger, R"(,
      {"name": "Rock", "position": [2, 0, -2], "components": [{"type": "RigidBody", "mass": 20},
        {"type": "SphereCollider", "radius": 0.5}, {"type": "Puncher", "asteroid": true, "Damagable": true}]})"));
    run.AdvanceSeconds(1.5);  // it has reached the zone
    EXPECT_EQ(!run.Find("/Rock")->ActiveSelf(), trigger);
    EXPECT_FALSE((*ObjectPooler::instance->Pool("LargeExplosive"))[0]->ActiveSelf());
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

}  // namespace
}  // namespace game
