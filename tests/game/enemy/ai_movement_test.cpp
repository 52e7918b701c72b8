/*
 * Runs the enemy controller in small simulated scenes and checks which waypoint it picks, where it
 * walks, when it throws and how it takes a hit. Apart from the last test, which sets up a whole
 * match, each test builds an arena through the shared fixture, releases the enemy and advances the
 * simulation before reading the result. Release has to follow Build, because the arena's enemies
 * load with their controller off. Tests with a table of cases rebuild the arena for each row, so
 * no state carries over.
 */
#include "game/enemy/ai_movement.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/anim/animator.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/world.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/off_screen_indicator.h"
#include "game/audio/sound_manager.h"
#include "game/combat/bomb.h"
#include "game/combat/health.h"
#include "game/match/game_manager.h"
#include "game/player/player_movement.h"
#include "tests/game/enemy/enemy_arena.h"
#include "tests/game/match/match_fixture.h"
#include "tests/game/play_recorder.h"

namespace game {
namespace {

using engine::Vec3;

constexpr double kFrame = engine::World::kHeadlessFrameTime;
constexpr float kX = -4;  ///< m, the patrolling enemy's line, clear of the player at the origin
constexpr const char* kBlind = R"("FieldOfView": {"viewRadius": 0})";  ///< sees nothing, so never throws

class Enemy : public ::testing::Test {
 protected:
  // Replaces the current scene, so pointers taken from an earlier Build are dead afterwards. Each
  // fragment in extraObjects brings its own leading comma, which lets callers simply join them.
  void Build(std::string_view extraObjects, std::uint64_t seed = 1) {
    // Without this, make_unique would construct the new runner while the old one still exists,
    // since the assignment releases the old one last.
    run.reset();  // one world at a time
    run = std::make_unique<testing::EnemyRunner>(testing::EnemyArena(extraObjects), seed);
    run->Frames(1);
  }
  // The path must exist in the scene: the result of Find is dereferenced unchecked.
  [[nodiscard]] Vec3 PositionOf(std::string_view path) const {
    return run->Find(path)->GetTransform().Position();
  }

  // Null until Build is called.
  std::unique_ptr<testing::GameRunner> run;
};

TEST_F(Enemy, FirstWaypointIsNeverTheFirstInSceneOrderAndNoChoiceRepeats) {
  const std::string scene = testing::WaypointAt("A", -4, 1, 4) + testing::WaypointAt("B", 4, 1, 4) +
                            testing::WaypointAt("C", 0, 1, -4) +
                            testing::ArenaEnemyAt("Enemy", -3, 0, kBlind);
  // Collects the first choice of each seed. The comparison with {1, 2} at the end therefore
  // demands two things: index 0 never comes up, and both other waypoints do.
  std::set<int> firsts;
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    Build(scene, seed);
    AIMovement* ai = testing::Release(*run, "/Enemy");
    ASSERT_EQ(ai->points.size(), 3u);
    ASSERT_EQ(ai->points[0].Get(), run->Find("/A"));  // scene order
    // The released enemy makes its first choice in this step, so the index means nothing before
    // it.
    run->PhysicsSteps(1);
    firsts.insert(ai->CurrentPointIndex());
    for (int i = 0; i < 30; ++i) {
      const int before = ai->CurrentPointIndex();
      // Calling the choice directly needs no walking, which makes 30 draws per seed cheap.
      ai->ChooseNextPoint();
      EXPECT_NE(ai->CurrentPointIndex(), before);
    }
  }
  EXPECT_EQ(firsts, (std::set<int>{1, 2}));
}

TEST_F(Enemy, AWaypointOffTheRootsHeightIsNeverReachedAndOnlyTheEdgeTurnsIt) {
  struct Case {
    const char* what;
    float height;  ///< m, of the waypoint above the settled root
    bool reached;
  };
  const Case cases[] = {
      {"level with the root: reached on passing", 0, true},
      {"0.12 above", 0.12f, false},
      {"0.12 below", -0.12f, false},
      {"a metre above", 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // With two waypoints the first choice is always the second: B, 4 m ahead, then the edge at 7 m.
    Build(testing::WaypointAt("A", kX, 1, -5) + testing::WaypointAt("B", kX, 1, 4) +
          testing::ArenaEnemyAt("Enemy", kX, 0, kBlind));
    // The controller is still off, so the enemy only drops to its resting height here, and that
    // height is measured below instead of assumed.
    run->AdvanceSeconds(0.5);  // settle on the floor
    engine::Transform& b = run->Find("/B")->GetTransform();
    // The waypoint shares the enemy's x, so at the moment of passing only the height separates
    // them. An offset of 0.12 m then stays just outside the 0.1 m reach, while 0 falls inside it.
    b.SetPosition({kX, PositionOf("/Enemy").y + c.height, 4});
    AIMovement* ai = testing::Release(*run, "/Enemy");
    run->PhysicsSteps(1);
    ASSERT_EQ(ai->CurrentPointIndex(), 1);
    // Stays at -100 if the enemy never turns, which fails both checks below: it is neither near 4
    // nor beyond 6.
    float turnedAt = -100;
    // World time counts from Build, so the limit of 8 s includes the settling.
    while (run->GetWorld().Time() < 8) {
      run->PhysicsSteps(1);
      if (ai->CurrentPointIndex() != 1) {
        turnedAt = PositionOf("/Enemy").z;
        if (!c.reached) {
          EXPECT_FALSE(ai->IsPlatformAhead());  // the probe turned it
        }
        break;
      }
    }
    if (c.reached) {
      EXPECT_NEAR(turnedAt, 4, 0.25f);  // within 0.1, read one 0.1 m step later
    } else {
      // The probe hangs 1 m ahead of the root, so it passes the floor's edge at 7 only once the
      // root is beyond 7 - 1 = 6.
      EXPECT_GT(turnedAt, testing::kGroundHalf - 1);  // walked on past the waypoint to the edge
    }
  }
}

TEST_F(Enemy, WithFewerThanTwoWaypointsItWalksToTheOnlyOneOrStandsAndWarnsOnce) {
  struct Case {
    const char* what;
    const char* waypoints;
    // Only x and z are compared, so the height given in the table has no effect.
    Vec3 endsAt;
  };
  const Case cases[] = {
      {"none: stands where it is", "", {kX, 0, 0}},
      {"one: walks to it and stays",
       R"(, {"name": "Only", "tag": "WayPoints", "position": [-4, 1, 3]})",
       {kX, 0, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(std::string(c.waypoints) + testing::ArenaEnemyAt("Enemy", kX, 0, kBlind));
    AIMovement* ai = testing::Release(*run, "/Enemy");
    run->AdvanceSeconds(3);  // the draw must not hang, and the enemy has long arrived
    const Vec3 at = PositionOf("/Enemy");
    EXPECT_NEAR(at.x, c.endsAt.x, 0.15f);
    EXPECT_NEAR(at.z, c.endsAt.z, 0.15f);
    EXPECT_TRUE(ai->IsStanding());
    EXPECT_FALSE(ai->IsCheckingPlatform());  // no probe while standing
    EXPECT_FALSE(run->Get<engine::Animator>("/Enemy")->GetBool("Run"));
    EXPECT_EQ(run->Log().Count(engine::LogLevel::Warning, "AIMovement on /Enemy"), 1) << run->Log().Dump();
    EXPECT_EQ(run->ErrorCount(), 0) << run->Log().Dump();
  }
}

TEST_F(Enemy, NoThrowInTheFirstHalfSecondNorAtAKnockedBackTarget) {
  Build(testing::ArenaEnemyAt("Enemy", 2, 6));  // not exactly behind: a full circle of view still has a seam
  auto* player = run->Get<PlayerMovement>("/Player");
  // Set by hand to hold the player in the knocked-back state without a real hit, so it lasts until
  // the test clears it.
  player->gettingDamage = true;
  AIMovement* ai = testing::Release(*run, "/Enemy");
  const double released = run->GetWorld().Time();
  // The 1e-6 keeps rounding in the summed frame times from adding a frame past the half second,
  // when a throw may be allowed.
  while (run->GetWorld().Time() < released + 0.5 - 1e-6) {
    run->Frames(1);
    ASSERT_EQ(testing::BombsOut(), 0);
  }
  run->AdvanceSeconds(1.5);
  EXPECT_EQ(ai->Target(), run->Find("/Player"));  // faced all along
  EXPECT_TRUE(ai->CanThrow());
  EXPECT_EQ(testing::BombsOut(), 0);  // ready, but the target is knocked back

  player->gettingDamage = false;
  // One step is enough to start the throw: readiness is spent and the bomb in the hand is hidden
  // before the pooled copy is out.
  run->PhysicsSteps(1);
  EXPECT_FALSE(ai->CanThrow());
  EXPECT_FALSE(run->Find("/Enemy/hand/bomb")->ActiveSelf());
  run->Frames(1);  // the bomb leaves at the end of the frame
  ASSERT_EQ(testing::BombsOut(), 1);
  const Bomb* bomb = nullptr;
  // Exactly one copy is active, as asserted above, so the pointer is set when the loop ends.
  for (const auto& copy : *ObjectPooler::instance->Pool("Bomb")) {
    if (copy->ActiveInHierarchy()) bomb = copy->GetComponent<Bomb>();
  }
  // The thrower index configured in the arena's enemy template.
  EXPECT_EQ(bomb->BombThrowerIndex, 2);
  EXPECT_EQ(bomb->target.Get(), run->Find("/Player"));
}

TEST_F(Enemy, ATargetWithoutAControllerIsFacedButNeverBombed) {
  // Layer 8 is in the enemy's target mask, so the crate counts as a target. It stands 3 m away
  // along +x, against 6 m to the player.
  Build(R"(, {"name": "Crate", "layer": 8, "position": [3, 1, 6], "components": [{"type": "BoxCollider"}]})" +
        testing::ArenaEnemyAt("Enemy", 0, 6));
  AIMovement* ai = testing::Release(*run, "/Enemy");
  run->AdvanceSeconds(2);
  EXPECT_EQ(ai->Target(), run->Find("/Crate"));  // closer than the player
  EXPECT_LT(glm::distance(run->Find("/Enemy")->GetTransform().Forward(), Vec3(1, 0, 0)), 1e-3f);
  EXPECT_TRUE(ai->CanThrow());
  EXPECT_EQ(testing::BombsOut(), 0);
}

TEST_F(Enemy, KnockBackCostsThePlayersPowerOrThirtyForATrainingEnemyAndRecovers) {
  struct Case {
    const char* what;
    bool training;
    float lost;
  };
  const Case cases[] = {{"a match enemy loses the player's power", false, 7},
                        {"a training enemy loses 30 whatever the power", true, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Build(testing::ArenaEnemyAt(
        "Enemy", 0, 6,
        std::string(kBlind) + R"(, "AIMovement": {"TrainingAi": )" + (c.training ? "true" : "false") + "}"));
    // Differs from the fixed 30, so the two rows cannot pass by taking each other's loss.
    run->Get<PlayerMovement>("/Player")->PlayerPower = 7;
    AIMovement* ai = testing::Release(*run, "/Enemy");
    // Past the opening half second without throws, so the CanThrow check below fails because of
    // the knockback and not the start delay. The blind enemy still has its bomb in hand.
    run->AdvanceSeconds(0.6);
    ai->KnockBack();
    ai->KnockBack();  // a second caller during the knockback hits again
    // Both hits count: 100 - 2 * 7 = 86 for the match enemy and 100 - 2 * 30 = 40 for the training
    // one.
    EXPECT_FLOAT_EQ(ai->health->currentHealth, 100 - 2 * c.lost);
    EXPECT_TRUE(ai->gettingDamage);
    EXPECT_FALSE(ai->CanThrow());
    EXPECT_TRUE(run->Find("/Enemy/bar")->ActiveSelf());
    EXPECT_FALSE(run->Find("/Enemy/hand/bomb")->ActiveSelf());
    EXPECT_FALSE(run->Get<engine::RigidBody>("/Enemy/hip")->IsKinematic());  // limp

    // Both hits landed at the same instant, so one knockback time covers them; the two extra
    // frames leave room for the recovery to run.
    run->AdvanceSeconds(2 + 2 * kFrame);  // knockbackTime
    EXPECT_FALSE(ai->gettingDamage);
    EXPECT_TRUE(ai->CanThrow());
    EXPECT_FALSE(run->Find("/Enemy/bar")->ActiveSelf());
    EXPECT_TRUE(run->Find("/Enemy/hand/bomb")->ActiveSelf());
    EXPECT_TRUE(run->Get<engine::RigidBody>("/Enemy/hip")->IsKinematic());  // animated again
    EXPECT_TRUE(run->Find("/Enemy")->ActiveSelf());
  }
}

TEST_F(Enemy, AKillingHitIsReportedOnceHurtSoundsAfterDeathAndTheEnemyGoesThreeSecondsLater) {
  testing::UiSpy::Register();
  // A local runner with the match scene; the fixture's own runner stays empty, so there is still
  // just one world.
  testing::GameRunner match(testing::MatchScene({.enemies = 2}));
  testing::PlayRecorder sounds(match.GetWorld());
  match.Frames(1);
  auto* manager = match.Get<SoundManager>("/Sound");
  for (auto [clip, name] :
       {std::pair{&SoundManager::EnemyHurt, "EnemyHurt"}, {&SoundManager::enemydeath, "enemydeath"}}) {
    auto found = match.GetWorld().GetContent().FindAsset<engine::AudioClip>(name);
    ASSERT_TRUE(found.Ok());
    manager->*clip = {name, found.Take()};
  }
  GameManager* gm = GameManager::instance.Get();
  gm->StartGame(0.0f);
  match.AdvanceSeconds(0.3);
  match.Get<PlayerMovement>("/Player")->PlayerPower = 10;  // all of an enemy's hit points
  auto* ai = match.Get<AIMovement>("/Enemy[0]");
  engine::SceneObject* enemy = match.Find("/Enemy[0]");
  ASSERT_TRUE(ai->IsActiveAndEnabled());

  const double hit = match.GetWorld().Time();
  match.GetWorld().Guard(ai, "KnockBack", [&] { ai->KnockBack(); });
  match.GetWorld().Guard(ai, "KnockBack", [&] { ai->KnockBack(); });  // a second source on the dead enemy
  EXPECT_EQ(gm->currentKilled, 1);
  EXPECT_EQ(sounds.Count("enemydeath"), 1);
  ASSERT_EQ(sounds.Count("EnemyHurt"), 2);
  // Subtracting the start of the play list turns each entry into its index, so this compares the
  // order of two sounds played at the same moment.
  EXPECT_LT(sounds.First("enemydeath") - sounds.plays.data(),
            sounds.First("EnemyHurt") - sounds.plays.data());
  EXPECT_FALSE(match.Get<engine::Animator>("/Enemy[0]")->Enabled());  // limp
  EXPECT_FALSE(match.Find("/Enemy[0]/Bar")->ActiveSelf()) << "a dead enemy's bar goes with its life";
  EXPECT_EQ(enemy->Layer(), AIMovement::kDeadLayer);
  EXPECT_FALSE(match.Get<engine::OffScreenIndicator>("/Enemy[0]")->Enabled());

  while (enemy->ActiveSelf() && match.GetWorld().Time() < hit + 5) match.Frames(1);
  // The loop gives up after 5 s, so an enemy that never switches off fails here instead of hanging
  // the test. One frame of tolerance is needed because the state is read once per frame.
  EXPECT_NEAR(match.GetWorld().Time() - hit, AIMovement::kSwitchOffDelay, kFrame + 1e-6);
  EXPECT_EQ(gm->currentKilled, 1);
  EXPECT_FALSE(gm->gameOver);  // one enemy is left
  EXPECT_TRUE(match.Find("/Enemy[1]")->ActiveSelf());
  EXPECT_EQ(match.ErrorCount(), 0) << match.Log().Dump();
}

}  // namespace
}  // namespace game
