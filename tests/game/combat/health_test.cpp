/*
 * Drives Health through small scenes in a headless world and checks what a hit changes: hit
 * points, bar, hurt trigger, layer, events and log. The dummy scene holds no match controller, so
 * it shows the effects on the character alone, while the MatchScene tests start a match first and
 * also see the death arrive at GameManager, the UI spy and the sound recorder. Listeners are added
 * before the hit, because most checks read the result straight after TakeDamage with no frame in
 * between. Effects that need time, such as the player's body disappearing, are reached by stepping
 * frames.
 */
#include "game/combat/health.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <set>

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/physics/rigid_body.h"
#include "engine/ui/image.h"
#include "engine/ui/off_screen_indicator.h"
#include "game/base/saved_keys.h"
#include "game/match/game_manager.h"
#include "game/player/player_movement.h"
#include "tests/game/game_runner.h"
#include "tests/game/match/match_fixture.h"
#include "tests/game/play_recorder.h"

namespace game {
namespace {

using testing::MatchScene;
using testing::UiSpy;

// One headless frame. It serves as tolerance for timed effects, which can only be observed on a
// frame boundary.
constexpr double kFrame = engine::World::kHeadlessFrameTime;

// A character with a health bar and an animator whose definition has the hurt trigger.
constexpr const char* kDummyScene = R"({"objects": [
  {"name": "Bar", "components": [{"type": "RectTransform"}, {"type": "Image", "fillMethod": "Horizontal"}]},
  {"name": "Dummy", "layer": 8, "components": [{"type": "Animator"},
    {"type": "Health", "maxHealth": 200, "healthBar": "/Bar", "animator": "/Dummy"}]}]})";

// The scene text names no controller for the Animator, so a test has to call this before the hit
// if it wants to read the trigger. No transition is added here that would consume the trigger.
void GiveHurtTrigger(engine::Animator& animator) {
  engine::AnimatorLayerDef layer;
  layer.name = "Base";
  layer.states.push_back({"idle", nullptr, 1});
  animator.SetController(std::make_shared<engine::AnimatorController>(
      "Hurt",
      std::vector<engine::AnimatorParameterDef>{{"TakeDamage", engine::AnimatorParameterType::Trigger}},
      std::vector<engine::AnimatorLayerDef>{layer}));
}

class Hits : public ::testing::Test {
 protected:
  // Runs before each test body, so UiSpy is registered by the time a scene with the spy on
  // /Managers is loaded.
  void SetUp() override { UiSpy::Register(); }
};

// One row of the damage table. The expected health is 200 minus damage times factor, with factor 1
// when the stored value is absent or not finite: 40 at 0.5 removes 20 and leaves 180.
struct FactorCase {
  const char* what;
  std::optional<float> stored;  ///< "PlayerUpgradeLevel", none: absent
  float damage;
  float health;  ///< left of 200
  bool warning;  ///< the damaged value is reported
};

TEST_F(Hits, DamageIsScaledByTheStoredFactorAndShownOnTheBar) {
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  constexpr float kInf = std::numeric_limits<float>::infinity();
  const FactorCase cases[] = {
      {"absent: factor 1", std::nullopt, 30, 170, false},
      {"stored 2: a hit of 50 removes 100", 2.0f, 50, 100, false},
      {"stored 0.5", 0.5f, 40, 180, false},
      {"NaN counts as absent", kNaN, 30, 170, true},
      {"infinity counts as absent", kInf, 30, 170, true},
  };
  for (const FactorCase& c : cases) {
    SCOPED_TRACE(c.what);
    testing::GameRunner run;
    // Written before the scene loads, so the factor is already stored when the dummy's Health
    // comes up.
    if (c.stored) saved_keys::PlayerUpgradeLevel().Write(*c.stored);
    ASSERT_TRUE(run.GetWorld().LoadSceneText(kDummyScene).Ok());
    run.Frames(1);
    auto* health = run.Get<Health>("/Dummy");
    auto* animator = run.Get<engine::Animator>("/Dummy");
    GiveHurtTrigger(*animator);
    std::vector<float> reported;
    health->DamageTaken.Add([&](float d) { reported.push_back(d); });

    health->TakeDamage(c.damage);
    EXPECT_FLOAT_EQ(health->currentHealth, c.health);
    EXPECT_EQ(reported, std::vector<float>{c.damage});  // as passed in, not multiplied
    // The bar shows the fraction of the maximum: 170 left of 200 fills it to 0.85.
    EXPECT_FLOAT_EQ(run.Get<engine::Image>("/Bar")->FillAmount(), c.health / 200);
    EXPECT_TRUE(animator->IsTriggerSet("TakeDamage"));
    // Compared in both directions: a usable or absent value must stay silent, and a non-finite one
    // must be named in the log.
    EXPECT_EQ(run.Log().Contains(engine::LogLevel::Warning, "PlayerUpgradeLevel"), c.warning);
    EXPECT_EQ(run.Find("/Dummy")->Layer(), 8);  // alive
  }
}

TEST_F(Hits, DeadCharactersIgnoreHitsAndTheBarStopsAtZero) {
  testing::GameRunner run(kDummyScene);
  run.Frames(1);
  auto* health = run.Get<Health>("/Dummy");
  auto* animator = run.Get<engine::Animator>("/Dummy");
  GiveHurtTrigger(*animator);
  int damaged = 0;
  int died = 0;
  health->DamageTaken.Add([&](float) { ++damaged; });
  health->Died.Add([&] { ++died; });

  // More than is left: dead at once. This level has no match controller, so the report of the death stops at
  // the missing reference (logged by the boundary every real caller runs in) after the hit's own effects.
  run.GetWorld().Guard(health, "TakeDamage", [&] { health->TakeDamage(500); });
  EXPECT_TRUE(run.Log().Contains(engine::LogLevel::Error, "GameManager"));
  // Only the bound is checked, since 500 taken from 200 may leave a negative number. The bar, in
  // contrast, must read exactly 0.
  EXPECT_LE(health->currentHealth, 0);
  EXPECT_EQ(run.Get<engine::Image>("/Bar")->FillAmount(), 0);
  EXPECT_EQ(run.Find("/Dummy")->Layer(), Health::kDeadLayer);
  EXPECT_EQ(died, 1);

  // The killing hit set the trigger. Without clearing it, the last check could not tell whether
  // the second hit set it again.
  animator->ResetTrigger("TakeDamage");
  const float left = health->currentHealth;
  health->TakeDamage(10);
  EXPECT_EQ(health->currentHealth, left);
  EXPECT_EQ(damaged, 1);
  EXPECT_EQ(died, 1);
  EXPECT_FALSE(animator->IsTriggerSet("TakeDamage"));
}

// Two hits of 30 use up the 60 points. Unlike the plain dummy above, whose death logs an error
// about GameManager, a character marked enemyHealth gets by with an ordinary message and still
// loses its arrow.
TEST_F(Hits, AnEnemyDyingWhereNoMatchIsPlayedIsNoError) {
  // The training level's dummy: no match controller to count it, which is as it should be there.
  testing::GameRunner run(R"({"objects": [
    {"name": "Sound", "components": [{"type": "AudioSource"}, {"type": "SoundManager"}]},
    {"name": "Dummy", "layer": 9, "components": [{"type": "OffScreenIndicator"},
      {"type": "Health", "maxHealth": 60, "enemyHealth": true}]}]})");
  run.Frames(1);
  auto* health = run.Get<Health>("/Dummy");
  health->TakeDamage(30);
  health->TakeDamage(30);
  EXPECT_LE(health->currentHealth, 0);
  EXPECT_EQ(run.Find("/Dummy")->Layer(), Health::kDeadLayer);
  EXPECT_FALSE(run.Get<engine::OffScreenIndicator>("/Dummy")->Enabled());
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  EXPECT_TRUE(run.Log().Contains(engine::LogLevel::Message, "no match controller"));
}

// Separates two things a death causes: the Died event, which fires at each death, and the report
// to the match with its kill count and sound, which happens once even if the same enemy is enabled
// again.
TEST_F(Hits, AnEnemyDeathIsReportedOnceInItsLife) {
  testing::GameRunner run(MatchScene({.enemies = 1}));
  testing::PlayRecorder sounds(run.GetWorld());
  run.Frames(1);
  GameManager* gm = GameManager::instance.Get();
  gm->StartGame(0.0f);
  run.AdvanceSeconds(0.3);
  auto* enemy = run.Get<Health>("/Enemy");
  auto* indicator = run.Get<engine::OffScreenIndicator>("/Enemy");
  // Must hold before the hit, otherwise finding the indicator off after the death would prove
  // nothing.
  ASSERT_TRUE(indicator->Enabled());
  int died = 0;
  enemy->Died.Add([&] { ++died; });

  enemy->TakeDamage(10);  // exactly 0 left is a death
  EXPECT_EQ(enemy->currentHealth, 0);
  EXPECT_EQ(died, 1);
  EXPECT_EQ(gm->currentKilled, 1);
  EXPECT_FALSE(indicator->Enabled());
  EXPECT_EQ(sounds.Count("enemydeath"), 1);
  EXPECT_EQ(run.Find("/Enemy")->Layer(), Health::kDeadLayer);

  enemy->TakeDamage(10);  // dead: ignored
  EXPECT_EQ(died, 1);

  // Enabled again it has full hit points, and dies again, but the death is not reported twice.
  enemy->SetEnabled(false);
  enemy->SetEnabled(true);
  EXPECT_EQ(enemy->currentHealth, 10);
  // More than the 10 points left, so this second death comes from overshooting, where the first
  // landed on exactly 0.
  enemy->TakeDamage(20);
  EXPECT_EQ(died, 2);
  EXPECT_EQ(gm->currentKilled, 1);
  EXPECT_EQ(sounds.Count("enemydeath"), 1);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST_F(Hits, ThePlayersBodyGoesLimpAndDisappearsSixSecondsAfterTheKillingHit) {
  testing::GameRunner run(MatchScene());
  testing::PlayRecorder sounds(run.GetWorld());
  run.Frames(1);
  GameManager* gm = GameManager::instance.Get();
  gm->StartGame(0.0f);
  run.AdvanceSeconds(0.3);
  auto* ui = run.Get<UiSpy>("/Managers");
  auto* health = run.Get<Health>("/Player");
  engine::SceneObject* player = run.Find("/Player");

  // No frame runs between this reading and the hit, so the loss can be compared with it exactly,
  // without a tolerance.
  const double hit = run.GetWorld().Time();
  health->TakeDamage(1000);
  EXPECT_EQ(ui->TimeOf("PlayerLose"), hit);  // the loss at the moment of the hit
  EXPECT_TRUE(gm->gameOver);
  EXPECT_FALSE(run.Get<engine::Animator>("/Player")->Enabled());  // ragdoll on at once
  EXPECT_TRUE(run.Get<engine::RigidBody>("/Player")->IsKinematic());
  EXPECT_EQ(player->Layer(), Health::kDeadLayer);

  // Comes before any frame has run, while the delayed effects of the first hit are still pending.
  // The single PlayerDeath checked at the end shows that it did not start them a second time.
  health->TakeDamage(1000);  // a dead player is not reported again
  EXPECT_EQ(ui->Count("PlayerLose"), 1);

  while (player->ActiveSelf() && run.GetWorld().Time() < hit + 8) run.Frames(1);
  // The loop above also ends 8 seconds after the hit, so a body that never disappears fails the
  // upper bound here instead of hanging the test. The bounds allow up to two frames of lateness
  // but no earliness beyond rounding.
  const double gone = run.GetWorld().Time() - hit;
  EXPECT_GE(gone, 6 - 1e-6);
  EXPECT_LE(gone, 6 + 2 * kFrame + 1e-6);
  const engine::SoundPlay* death = sounds.First("PlayerDeath");
  ASSERT_NE(death, nullptr);
  EXPECT_NEAR(death->time - hit, 1, kFrame + 1e-6);
  EXPECT_EQ(sounds.Count("PlayerDeath"), 1);
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

// Each scene is run with 40 fixed seeds, so the outcome repeats from run to run. Every run must
// show exactly one skin, and over all seeds each eligible skin must have turned up.
TEST_F(Hits, AnEnemyShowsOneOfItsFirstFiveSkins) {
  struct SkinCase {
    const char* what;
    int children;
  };
  const SkinCase cases[] = {{"seven children: the sixth and seventh are left alone", 7},
                            {"fewer than five: one of those", 3},
                            {"none: nothing happens", 0}};
  for (const SkinCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::string children;
    for (int i = 0; i < c.children; ++i) {
      // Skin5 starts active and Skin6 inactive, so a change to either child outside the first five
      // would be noticed, whichever way it went.
      children += std::string(i == 0 ? "" : ",") + R"({"name": "Skin)" + std::to_string(i) +
                  R"(", "active": )" + (i == 6 ? "false" : "true") + "}";
    }
    const std::string scene = R"({"objects": [{"name": "Enemy", "components": [
      {"type": "Health", "maxHealth": 10, "enemyHealth": true}], "children": [)" +
                              children + "]}]}";
    std::set<int> shown;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
      testing::GameRunner run(scene, seed);
      run.Frames(1);
      int active = 0;
      // Seven children give five to look at, three give three, and none skips the loop and leaves
      // the count at 0.
      for (int i = 0; i < std::min(c.children, Health::kSkinCount); ++i) {
        if (run.Find("/Enemy/Skin" + std::to_string(i))->ActiveSelf()) {
          ++active;
          shown.insert(i);
        }
      }
      EXPECT_EQ(active, c.children > 0 ? 1 : 0);
      if (c.children == 7) {
        EXPECT_TRUE(run.Find("/Enemy/Skin5")->ActiveSelf());
        EXPECT_FALSE(run.Find("/Enemy/Skin6")->ActiveSelf());
      }
    }
    EXPECT_EQ(static_cast<int>(shown.size()),
              std::min(c.children, Health::kSkinCount));  // every skin comes up
  }
}

// With nothing stored the factor starts at 1, so an upgrade of 0.5 makes 1.5, both in the
// component and in the saved key.
TEST_F(Hits, UpgradeRaisesTheStoredFactorForEveryHealthEnabledLater) {
  testing::GameRunner run(kDummyScene);
  auto* health = run.Get<Health>("/Dummy");
  health->Upgrade(0.5f);
  EXPECT_FLOAT_EQ(health->upgradeLevel, 1.5f);
  EXPECT_FLOAT_EQ(saved_keys::PlayerUpgradeLevel().Read(), 1.5f);
  // Switching off and on stands for a health enabled later: the factor must survive it. The hit of
  // 20 then removes 30 and leaves 170 of 200.
  health->SetEnabled(false);
  health->SetEnabled(true);
  EXPECT_FLOAT_EQ(health->upgradeLevel, 1.5f);
  health->TakeDamage(20);
  EXPECT_FLOAT_EQ(health->currentHealth, 170);
}

}  // namespace
}  // namespace game
