// Punching gloves and asteroids: the glove's endless cycle and when it is armed, and what the shared contact
// handler does to what it touches, on the hazard arena.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "game/combat/health.h"
#include "game/hazards/boxing_glove_anim.h"
#include "game/hazards/puncher.h"
#include "game/player/player_movement.h"
#include "tests/game/hazards/hazard_arena.h"
#include "tests/game/play_recorder.h"

namespace game {
namespace {

using engine::Vec3;
using testing::GameRunner;

constexpr float kDegrees = 180.0f / 3.14159265f;

/// A glove trap at `at` punching along +z: the glove rests at its back marker 1 m behind the trap and punches
/// out to 2 m ahead of it; the spring starts 2 long. Code defaults for the times.
std::string Trap(const Vec3& at, float punchZ = 2) {
  return R"(, {"name": "Trap", "position": [)" + std::to_string(at.x) + ", " + std::to_string(at.y) + ", " +
         std::to_string(at.z) + R"(], "components": [{"type": "BoxingGloveAnim", "glove": "/Trap/Glove",
      "spring": "/Trap/Spring", "backPosition": "/Trap/Back", "punchPosition": "/Trap/Front"}],
    "children": [
      {"name": "Back", "position": [0, 0, -1]}, {"name": "Front", "position": [0, 0, )" +
         std::to_string(punchZ) + R"(]},
      {"name": "Spring", "scale": [0.3, 0.3, 2]},
      {"name": "Glove", "position": [0, 0, -1], "components": [
        {"type": "RigidBody", "isKinematic": true}, {"type": "BoxCollider", "size": [0.6, 0.6, 0.6]},
        {"type": "Puncher", "punch": "ButtonSound"}]}]})";
}

TEST(PunchingGlove, ChargesPausesPunchesAndPausesForEverArmedOnlyWhilePunching) {
  struct Row {
    double t;  ///< s after the trap's first frame
    bool armed;
    float gloveZ;  ///< m from the trap; NAN while it moves
    float springZ;
  };
  // Charge 2 s (the glove back in 0.5 s), pause 1 s, punch 2 s (out in 0.5 s), pause 1 s: 6 s a cycle. Each
  // phase may end a frame late, so the rows sample the middle of what they show.
  const Row rows[] = {
      {1.0, false, -1, 1.05f},      // charging: the glove was already back, the spring squashes over 2 s
      {2.5, false, -1, 0.1f},       // pause, fully charged
      {3.25, true, NAN, 0.3375f},   // punching: on its way out
      {4.5, true, 2, 1.525f},       // still armed at rest at the front
      {5.5, false, 2, 2},           // pause after the punch
      {6.25, false, NAN, 1.7625f},  // charging again: on its way back
      {7.5, false, -1, 0.575f},    {10.5, true, 2, 1.525f},  // the next punch
  };
  testing::HazardRunner run(testing::HazardArena(Trap({5, 1, 5})));
  run.Frames(1);
  const double start = run.GetWorld().Time();
  auto* puncher = run.Get<Puncher>("/Trap/Glove");
  EXPECT_EQ(run.Get<BoxingGloveAnim>("/Trap")->puncher.Get(), puncher);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.t);
    run.AdvanceSeconds(start + r.t - run.GetWorld().Time());
    EXPECT_EQ(puncher->Damagable, r.armed);
    const float z = run.Find("/Trap/Glove")->GetTransform().Position().z - 5;
    if (std::isnan(r.gloveZ)) {
      EXPECT_GT(z, -0.95f);
      EXPECT_LT(z, 1.95f);
    } else {
      EXPECT_NEAR(z, r.gloveZ, 1e-4);
    }
    EXPECT_NEAR(run.Find("/Trap/Spring")->GetTransform().LocalScale().z, r.springZ, 0.1);
    EXPECT_FLOAT_EQ(run.Find("/Trap/Spring")->GetTransform().LocalScale().x, 0.3f);
  }
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(PunchingGlove, APunchFlingsThePlayerStandingInFrontAndTheChargeLeavesItAlone) {
  // The trap 2.5 m in front of the player, punching back at it: the glove's face ends 0.1 m inside its
  // capsule.
  testing::HazardRunner run(testing::HazardArena(Trap({0, 1.2f, -2.2f}, 1.5f)));
  testing::PlayRecorder sounds(run.GetWorld());
  run.Frames(1);
  auto* player = run.Get<PlayerMovement>("/Player");
  player->EnemyPower = 15;
  run.AdvanceSeconds(2.9);  // charged and paused next to it
  EXPECT_FALSE(player->gettingDamage);
  EXPECT_EQ(sounds.Count("ButtonSound"), 0);
  run.AdvanceSeconds(1.0);  // the punch has landed
  EXPECT_TRUE(player->gettingDamage);
  EXPECT_FLOAT_EQ(run.Get<Health>("/Player")->currentHealth, 85);
  EXPECT_EQ(sounds.Count("ButtonSound"), 1);
  EXPECT_EQ(sounds.Count("PlayerHurt"), 1);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST(PunchingGlove, TheHandlerActsOnlyWhenArmedAndAnAsteroidBurstsOnACharacterOrTheGround) {
  struct Case {
    const char* what;
    bool asteroid;
    bool armed;
    const char* other;
    float playerHealth;  ///< afterwards, of 100; the enemies' power is 15
    float enemyHealth;   ///< afterwards, of 100; the player's power is 20
    int punches;         ///< punch sounds
    bool gone;           ///< the handler's object bursts, with the blast effect
    int bigSounds;       ///< big explosion sounds
  };
  const Case cases[] = {
      {"an unarmed glove touching the player does nothing", false, false, "/Player", 100, 100, 0, false, 0},
      {"an armed glove punches the player", false, true, "/Player", 85, 100, 1, false, 0},
      {"an armed glove punches an enemy, which loses the player's power", false, true, "/Enemy", 100, 80, 1,
       false, 0},
      {"an armed glove leaves the ground alone", false, true, "/Ground", 100, 100, 0, false, 0},
      {"a player's bone is not the player", false, true, "/Player/hip", 100, 100, 0, false, 0},
      {"something tagged \"Player\" without a controller only hears the punch", false, true, "/Dummy", 100,
       100, 1, false, 0},
      {"an asteroid hits the player: silent apart from the punch", true, true, "/Player", 85, 100, 1, true,
       0},
      {"an asteroid hits an enemy", true, true, "/Enemy", 100, 80, 1, true, 0},
      {"an asteroid lands on the ground: the big explosion", true, true, "/Ground", 100, 100, 0, true, 1},
      {"an unarmed asteroid lies where it landed", true, false, "/Ground", 100, 100, 0, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::HazardRunner run(testing::HazardArena(testing::ArenaEnemyAt("Enemy", 4, 0) + R"(,
        {"name": "Dummy", "tag": "Player", "position": [-3, 0.5, -3], "components": [{"type": "BoxCollider"}]},
        {"name": "Fist", "position": [1.5, 1.2, 0], "components": [
          {"type": "RigidBody", "isKinematic": true}, {"type": "SphereCollider", "radius": 0.3},
          {"type": "Puncher", "punch": "ButtonSound", "asteroid": )" +
                                                   std::string(c.asteroid ? "true" : "false") +
                                                   R"(, "Damagable": )" + (c.armed ? "true" : "false") +
                                                   "}]}"));
    testing::PlayRecorder sounds(run.GetWorld());
    testing::Release(run, "/Enemy");  // in a match, so it knows the player whose power it loses
    run.Frames(1);
    run.Get<PlayerMovement>("/Player")->PlayerPower = 20;
    run.Get<PlayerMovement>("/Player")->EnemyPower = 15;
    run.Get<Puncher>("/Fist")->OnContact(testing::ContactWith(*run.Find(c.other)));

    EXPECT_FLOAT_EQ(run.Get<Health>("/Player")->currentHealth, c.playerHealth);
    EXPECT_FLOAT_EQ(run.Get<Health>("/Enemy")->currentHealth, c.enemyHealth);
    EXPECT_EQ(sounds.Count("ButtonSound"), c.punches);
    EXPECT_EQ(sounds.Count("BigExplosion"), c.bigSounds);
    EXPECT_EQ(!run.Find("/Fist")->ActiveSelf(), c.gone);
    EXPECT_EQ(testing::PoolOut("LargeExplosive"), c.gone ? 1 : 0);
    if (c.playerHealth < 100) {
      // yForce 2 and 5 N·s: the hip, level with the fist, flies off about 63 degrees above the horizontal.
      const Vec3 v = run.Get<engine::RigidBody>("/Player/hip")->Velocity();
      EXPECT_NEAR(glm::length(v) * 10, 5, 1e-3);  // on its 10 kg
      EXPECT_LT(v.x, 0);
      EXPECT_NEAR(std::atan2(v.y, std::hypot(v.x, v.z)) * kDegrees, std::atan(2.0f) * kDegrees, 0.1);
    }
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

TEST(PunchingGlove, AReusedAsteroidFallsFromRestAndBurstsWhereItLands) {
  testing::HazardRunner run(testing::HazardArena());
  testing::PlayRecorder sounds(run.GetWorld());
  run.Frames(1);
  engine::SceneObject* rock = ObjectPooler::instance->GetObject("Asteroid");
  auto* body = rock->GetComponent<engine::RigidBody>();
  body->SetVelocity({30, 0, 0});
  rock->SetActive(false);
  ASSERT_EQ(ObjectPooler::instance->GetObject("Asteroid"), rock);  // the same copy again
  EXPECT_EQ(body->Velocity(), Vec3(0));
  rock->GetTransform().SetPosition({3, 6, 3});
  run.AdvanceSeconds(1.5);
  EXPECT_FALSE(rock->ActiveSelf());
  EXPECT_EQ(sounds.Count("BigExplosion"), 1);
  engine::SceneObject* blast = (*ObjectPooler::instance->Pool("LargeExplosive"))[0].Get();
  EXPECT_LT(glm::distance(blast->GetTransform().Position(), Vec3(3, 0.5f, 3)), 0.2f);  // on the ground
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

}  // namespace
}  // namespace game
