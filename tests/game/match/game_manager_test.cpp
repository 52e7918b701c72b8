/*
 * Drives the match controller through StartGame, EnemyDied and PlayerLose and checks what follows
 * for the player, the enemies, the hazards and the screens. MatchScene builds the level, and the
 * UiSpy in it records screen calls with their game time, so delays can be measured. Immediate
 * effects are checked before the clock moves, and the release and the win screen after advancing
 * the world. Even after a zero transition the tests wait a few tenths of a second for the release.
 */
#include "game/match/game_manager.h"

#include <gtest/gtest.h>

#include "engine/ui/off_screen_indicator.h"
#include "game/combat/health.h"
#include "game/enemy/ai_movement.h"
#include "game/player/player_movement.h"
#include "tests/game/game_runner.h"
#include "tests/game/match/match_fixture.h"

namespace game {
namespace {

using testing::MatchOptions;
using testing::MatchScene;
using testing::UiSpy;

constexpr double kFrame = engine::World::kHeadlessFrameTime;

// Registers the spy before a runner is made, because MatchScene names "UiSpy" as a component type.
class Match : public ::testing::Test {
 protected:
  void SetUp() override { UiSpy::Register(); }
};

/// Whether any of the scene's two enemies has its controller or its indicator switched on.
bool AnyEnemyReleased(testing::GameRunner& run) {
  for (const char* path : {"/Enemy[0]", "/Enemy[1]"}) {
    engine::SceneObject* enemy = run.Find(path);
    // MatchScene writes both components with enabled false, so either one being on means the
    // release reached this enemy. The fixed paths need a scene with two enemies.
    if (enemy->GetComponent<AIMovement>()->Enabled()) return true;
    if (enemy->GetComponent<engine::OffScreenIndicator>()->Enabled()) return true;
  }
  return false;
}

TEST_F(Match, StartRunsHazardsAtOnceAndReleasesAfterTheTransition) {
  testing::GameRunner run(MatchScene());
  run.Frames(2);
  EXPECT_EQ(run.GetWorld().TargetFrameRate(), GameManager::kTargetFrameRate);
  GameManager* gm = GameManager::instance.Get();
  ASSERT_EQ(gm, run.Get<GameManager>("/Managers"));
  auto* player = run.Get<PlayerMovement>("/Player");
  auto* ui = run.Get<UiSpy>("/Managers");

  const double tap = run.GetWorld().Time();
  gm->StartGame(1.0f);
  EXPECT_TRUE(gm->Started);
  EXPECT_TRUE(run.Find("/Hazards")->ActiveSelf());  // hazards from the moment of the tap
  EXPECT_FALSE(run.Find("/StartCam")->ActiveSelf());
  EXPECT_EQ(gm->totalEnemies, 2);
  EXPECT_EQ(ui->CounterText(), "0/2");
  EXPECT_FALSE(player->GameStarted());
  EXPECT_FALSE(AnyEnemyReleased(run));

  // A second tap during the transition counts nothing again and starts no second release.
  run.AdvanceSeconds(0.5);
  // A third object tagged "Enemy" makes a repeated count visible: it would give 3 instead of 2.
  // The zero transition does the same for a second release, which would come well before the 1.2 s
  // checked below.
  engine::SceneObject* late = run.GetWorld().CreateObject("Late");
  late->SetTag("Enemy");
  gm->StartGame(0.0f);
  EXPECT_EQ(gm->totalEnemies, 2);
  EXPECT_EQ(ui->Count("SetDeathText 0/2"), 1);

  // The 3 s limit ends the loop if the release never comes, and the upper bound below then fails.
  while (!player->GameStarted() && run.GetWorld().Time() < tap + 3) {
    EXPECT_FALSE(AnyEnemyReleased(run));  // player and enemies go together
    run.Frames(1);
  }
  const double released = run.GetWorld().Time() - tap;
  EXPECT_GE(released, 1.2 - 1e-6);
  EXPECT_LE(released, 1.2 + kFrame + 1e-6);
  for (const char* path : {"/Enemy[0]", "/Enemy[1]"}) {
    EXPECT_TRUE(run.Find(path)->GetComponent<AIMovement>()->Enabled()) << path;
    EXPECT_TRUE(run.Find(path)->GetComponent<engine::OffScreenIndicator>()->Enabled()) << path;
  }
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

// Events after the release, one a second: k = an enemy death, l = the player's death.
struct OutcomeCase {
  const char* what;
  const char* events;
  int winAt;            ///< index of the event that wins, or -1
  int loseCalls;        ///< PlayerLose calls reaching the screens
  const char* counter;  ///< the kill counter at the end
  // When false, the controller gets no reference to the hazard object, which stays in the scene
  // switched off.
  bool levelScript = true;
};

TEST_F(Match, OutcomeIsDecidedExactlyOnce) {
  const OutcomeCase cases[] = {
      {"the last kill wins", "kk", 1, 0, "2/2"},
      {"kills after the loss neither count nor win", "lkk", -1, 1, "0/2"},
      {"a kill before the loss stays counted", "klk", -1, 1, "1/2"},
      {"a death after the win changes nothing", "kkl", 1, 0, "2/2"},
      {"kills beyond the total neither count nor win again", "kkk", 1, 0, "2/2"},
      {"the player dies once", "ll", -1, 1, "0/2"},
      {"no hazard driver: win without touching it", "kk", 1, 0, "2/2", false},
      {"no hazard driver: loss without touching it", "l", -1, 1, "0/2", false},
  };
  for (const OutcomeCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing::GameRunner run(MatchScene({.enemies = 2, .levelScript = c.levelScript}));
    run.Frames(1);
    GameManager* gm = GameManager::instance.Get();
    auto* ui = run.Get<UiSpy>("/Managers");
    auto* player = run.Get<PlayerMovement>("/Player");
    gm->StartGame(0.0f);
    run.AdvanceSeconds(0.3);
    ASSERT_TRUE(player->GameStarted());

    double winTime = -1;
    bool decided = false;
    int kills = 0;
    const std::string events = c.events;
    for (std::size_t i = 0; i < events.size(); ++i) {
      // Taken before the event is sent, so the delay to the win screen is measured from the
      // deciding kill.
      if (static_cast<int>(i) == c.winAt) winTime = run.GetWorld().Time();
      if (events[i] == 'k') {
        gm->EnemyDied();
        // The short circuit stops the count once the match is decided: in "lkk" the loss comes
        // first and kills stays 0, while in "kk" the second kill reaches the scene's 2 enemies.
        decided = decided || ++kills >= 2;
      } else {
        gm->PlayerLose();
        decided = true;
      }
      // No frame runs between the event and these checks, so gameOver and the hazards must change
      // within the call itself.
      EXPECT_EQ(gm->gameOver, decided) << "after event " << i;
      if (c.levelScript) {
        EXPECT_EQ(run.Find("/Hazards")->ActiveSelf(), !decided) << "after event " << i;
      }
      run.AdvanceSeconds(1);
    }
    run.AdvanceSeconds(6);

    EXPECT_TRUE(gm->gameOver);
    EXPECT_EQ(ui->CounterText(), c.counter);
    EXPECT_EQ(ui->Count("PlayerLose"), c.loseCalls);
    EXPECT_EQ(player->IsWon(), c.winAt >= 0);
    // Stops the test when the count is off, since TimeOf returns -1 without a call and the delays
    // below would mean nothing.
    ASSERT_EQ(ui->Count("PlayerWon"), c.winAt >= 0 ? 1 : 0);
    if (c.winAt >= 0) {
      EXPECT_GE(ui->TimeOf("PlayerWon") - winTime, GameManager::kWinScreenDelay - 1e-6);
      EXPECT_LE(ui->TimeOf("PlayerWon") - winTime, GameManager::kWinScreenDelay + kFrame + 1e-6);
    }
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

TEST_F(Match, AnEnemySwitchedOffAliveStillCountsSoTheMatchCanEnd) {
  // A kill zone's 100 damage leaves a tough enemy alive, and it is switched off all the same.
  testing::GameRunner run(MatchScene({.enemies = 2}));
  run.Frames(1);
  GameManager* gm = GameManager::instance.Get();
  auto* ui = run.Get<UiSpy>("/Managers");
  gm->StartGame(0.0f);
  run.AdvanceSeconds(0.3);
  // The test deals no damage itself, so the hit points and the "2/2" below must follow from this
  // call alone.
  for (const char* path : {"/Enemy[0]", "/Enemy[1]"}) run.Get<AIMovement>(path)->DisableGameObject();
  run.AdvanceSeconds(AIMovement::kSwitchOffDelay + 2 * kFrame);
  for (const char* path : {"/Enemy[0]", "/Enemy[1]"}) {
    EXPECT_FALSE(run.Find(path)->ActiveSelf()) << path;
    EXPECT_LE(run.Get<Health>(path)->currentHealth, 0) << path;
  }
  EXPECT_EQ(ui->CounterText(), "2/2");
  EXPECT_TRUE(gm->gameOver);
  run.AdvanceSeconds(GameManager::kWinScreenDelay + kFrame);
  EXPECT_EQ(ui->Count("PlayerWon"), 1);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST_F(Match, LevelWithoutEnemiesReadsZeroOfZero) {
  testing::GameRunner run(MatchScene({.enemies = 0}));
  run.Frames(1);
  GameManager* gm = GameManager::instance.Get();
  gm->StartGame(0.0f);
  run.AdvanceSeconds(0.5);
  EXPECT_EQ(run.Get<UiSpy>("/Managers")->CounterText(), "0/0");
  EXPECT_TRUE(run.Get<PlayerMovement>("/Player")->GameStarted());
  // With nobody to kill, 0 of 0 must not be taken for a win: the match starts and stays undecided.
  EXPECT_FALSE(gm->gameOver);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

// B is listed second and must end up as the instance, so a later controller replaces an earlier
// one.
TEST_F(Match, LastCreatedControllerIsTheInstance) {
  testing::GameRunner run(R"({"objects": [{"name": "A", "components": [{"type": "GameManager"}]},
                                          {"name": "B", "components": [{"type": "GameManager"}]}]})");
  EXPECT_EQ(GameManager::instance.Get(), run.Get<GameManager>("/B"));
}

}  // namespace
}  // namespace game
