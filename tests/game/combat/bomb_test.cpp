/*
 * Throws pooled bombs in a character scene and checks the launch arc, what sets them off and how
 * they return to the pool. A bomb is taken from the pool and placed, then SetData gives it a
 * target and a thrower index, launches it and starts its fuse. Until then it counts as held and
 * reacts to other things. A blast shows as the bomb's object going inactive and the pooled effect
 * becoming active.
 */
#include "game/combat/bomb.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/fx/particle_effect.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "game/combat/object_pooler.h"
#include "tests/game/game_runner.h"
#include "tests/game/player/character_scene.h"

namespace game {
namespace {

using engine::Vec3;

class BombTest : public testing::CharacterSceneTest {
 protected:
  /// A bomb from the pool, placed like a thrower does.
  Bomb* Take(const Vec3& at) {
    engine::SceneObject* o = ObjectPooler::instance->GetObject("Bomb");
    EXPECT_NE(o, nullptr);
    o->GetTransform().SetPosition(at);
    return o->GetComponent<Bomb>();
  }
  // Looks only at the first copy in the effect pool, which is enough while a test has one blast at
  // a time. The effect stays active after a blast, so it must be switched off before a further
  // check in the same world.
  engine::SceneObject* Vfx() const { return (*ObjectPooler::instance->Pool("PlayerBombVfx"))[0].Get(); }
};

TEST_F(BombTest, LaunchesOnTheArcAndSetsTheSceneGravity) {
  Build(R"(, {"name": "Mark", "position": [30, 1, 20]},
            {"name": "Crate", "position": [-20, 20, -20], "components": [{"type": "RigidBody"},
              {"type": "BoxCollider"}]})");
  Bomb* bomb = Take({20, 1, 20});
  bomb->h = 25;
  bomb->gravity = -18;
  bomb->lifeTime = 10;
  run->Frames(1);
  bomb->target = run->Find("/Mark");
  const LaunchData launch = bomb->CalculateLaunchData();
  // The bomb rises h = 25 under gravity 18, which takes sqrt(2 * 25 / 18) = 1.67 s. The target is
  // at the launch height, so the fall takes as long again.
  EXPECT_NEAR(launch.timeToTarget, 2 * std::sqrt(50.0f / 18.0f), 1e-4f);  // 3.33 s
  // The upward speed that just reaches h is sqrt(2 * 18 * 25) = 30. The level speed is the
  // distance over the flight time, 10 / 3.33 = 3 along x.
  EXPECT_NEAR(launch.initialVelocity.y, 30, 1e-4f);
  EXPECT_NEAR(launch.initialVelocity.x, 10 / launch.timeToTarget, 1e-4f);
  EXPECT_NEAR(launch.initialVelocity.z, 0, 1e-6f);

  auto* crate = run->Get<engine::RigidBody>("/Crate");
  bomb->SetData(run->Find("/Mark"), 1);
  EXPECT_EQ(bomb->BombThrowerIndex, 1);
  EXPECT_EQ(run->GetWorld().System<engine::PhysicsWorld>().Gravity(), Vec3(0, -18, 0));
  EXPECT_LT(glm::distance(bomb->ball->Velocity(), launch.initialVelocity), 1e-4f);
  // The crate is already falling, so its speed is noted and only the change is compared: ten steps
  // of 0.02 s at -18 give -3.6.
  const float crateSpeed = crate->Velocity().y;
  run->PhysicsSteps(10);
  EXPECT_NEAR(crate->Velocity().y - crateSpeed, -18 * 0.2f,
              0.05f);  // everything falls with the bomb's gravity

  // Back down at the target's height after the flight time, give or take the integration of a few steps.
  const double launched = run->GetWorld().Time() - 0.2;
  // Requires downward movement as well as the height, since the bomb also starts at height 1. The
  // 5 s limit keeps a bomb that never lands from hanging the test.
  while (!(bomb->ball->Velocity().y < 0 && bomb->GetTransform().Position().y <= 1) &&
         run->GetWorld().Time() < launched + 5) {
    run->PhysicsSteps(1);
  }
  EXPECT_NEAR(run->GetWorld().Time() - launched, launch.timeToTarget, 0.1);
  EXPECT_NEAR(bomb->GetTransform().Position().x, 30, 0.3f);
}

// The target is 39 above the bomb, but the apex only 25. The fall from the apex would need the
// root of a negative number, so its time counts as zero and the flight lasts just the 1.67 s of
// the rise.
TEST_F(BombTest, TargetAboveTheApexIsReachedAtTheApex) {
  Build(R"(, {"name": "High", "position": [20, 40, 20]})");
  Bomb* bomb = Take({20, 1, 18});
  bomb->h = 25;
  bomb->gravity = -18;
  bomb->target = run->Find("/High");
  const LaunchData launch = bomb->CalculateLaunchData();
  ASSERT_TRUE(engine::IsFinite(launch.initialVelocity));
  EXPECT_NEAR(launch.timeToTarget, std::sqrt(50.0f / 18.0f), 1e-4f);
  EXPECT_NEAR(launch.initialVelocity.y, 30, 1e-4f);
  bomb->SetData(run->Find("/High"), 1);
  EXPECT_TRUE(engine::IsFinite(bomb->ball->Velocity()));
  EXPECT_EQ(run->ErrorCount(), 0) << run->Log().Dump();
}

TEST_F(BombTest, LaunchedBombBlastsOnOpponentsOnly) {
  struct Case {
    const char* what;
    Vec3 from;  // flies along +x into the character 2.5 m ahead
    const char* target;
    int thrower;
    bool blasts;
  };
  const Case cases[] = {
      {"the player's bomb on the player", {-2.5f, 1, 0}, "/Player", 1, false},
      {"an enemy's bomb on the player", {-2.5f, 1, 0}, "/Player", 2, true},
      {"the player's bomb on an enemy", {-2.5f, 1, 6}, "/Enemy", 1, true},
      {"an enemy's bomb on an enemy of its index", {-2.5f, 1, 6}, "/Enemy", 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(testing::EnemyAt("Enemy", 0, 6));
    Bomb* bomb = Take(c.from);
    // A low arc, 0.3 above the throw, so the bomb flies into the character and not over it.
    bomb->h = 0.3f;
    run->Frames(1);
    bomb->SetData(run->Find(c.target), c.thrower);
    // Long enough to cover the 2.5 m, yet it must stay shorter than the bomb's default fuse, or
    // the cases without a blast would go off too.
    run->AdvanceSeconds(1);
    EXPECT_EQ(!bomb->Object().ActiveSelf(), c.blasts);
    EXPECT_EQ(Vfx()->ActiveSelf(), c.blasts);
    if (c.blasts) {
      // Only bombs of thrower 1, the player's index, shake the camera.
      EXPECT_EQ(Vfx()->GetComponent<engine::ParticleEffect>()->cameraShake, c.thrower == 1);
      EXPECT_LT(glm::distance(Vfx()->GetTransform().Position(), c.from), 2.5f);
    }
  }
}

TEST_F(BombTest, HeldBombBlastsOnlyOnBombsAndProps) {
  struct Case {
    const char* tag;
    bool blasts;
  };
  const Case cases[] = {
      {"Bomb", true}, {"Impact", true}, {"Enemy", false}, {"Player", false}, {"Untagged", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    Build(std::string(R"(, {"name": "Prop", "tag": ")") + c.tag +
          R"(", "position": [10, 0.5, 10], "components": [{"type": "BoxCollider"}]})");
    // Placed straight above the prop, so the downward speed set below brings the two into contact.
    Bomb* bomb = Take({10, 1.5f, 10});
    run->Frames(1);
    bomb->ball->SetVelocity({0, -4, 0});  // held: not launched, so no fuse
    run->AdvanceSeconds(0.5);
    EXPECT_EQ(!bomb->Object().ActiveSelf(), c.blasts);
  }
}

TEST_F(BombTest, FuseTimingAndAnEarlyDeactivation) {
  Build(R"(, {"name": "Mark", "position": [20, 0, 20]})");
  Bomb* bomb = Take({20, 1, 18});
  bomb->lifeTime = 0;  // blasts on the frame after the launch
  run->Frames(1);
  bomb->SetData(run->Find("/Mark"), 2);
  EXPECT_TRUE(bomb->Object().ActiveSelf());
  run->Frames(1);
  EXPECT_FALSE(bomb->Object().ActiveSelf());
  EXPECT_TRUE(bomb->blastCorutine.IsNone());

  // Returned to the pool before its fuse: stopped for good, still, gravity off.
  Vfx()->SetActive(false);
  bomb = Take({20, 1, 18});
  bomb->lifeTime = 0.5f;
  bomb->SetData(run->Find("/Mark"), 2);
  // Three steps are 0.06 s, well inside the 0.5 s fuse, so the deactivation meets a running fuse.
  run->PhysicsSteps(3);
  bomb->Object().SetActive(false);
  EXPECT_TRUE(bomb->blastCorutine.IsNone());
  EXPECT_FALSE(bomb->ball->UseGravity());
  EXPECT_EQ(bomb->ball->Velocity(), Vec3(0));
  bomb->Object().SetActive(true);  // taken again, held
  // Twice the old fuse time: a fuse that survived the deactivation would blast the reused bomb
  // here.
  run->AdvanceSeconds(1);
  EXPECT_TRUE(bomb->Object().ActiveSelf());
  // The effect was switched off after the first blast, so an active one here could only come from
  // a second.
  EXPECT_FALSE(Vfx()->ActiveSelf());
}

}  // namespace
}  // namespace game
