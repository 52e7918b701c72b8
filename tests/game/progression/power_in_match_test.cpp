// The saved power decides the damage in a real match: the shipped level, its characters and enemy templates.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/world.h"
#include "game/base/saved_keys.h"
#include "game/combat/health.h"
#include "game/enemy/ai_movement.h"
#include "game/match/game_manager.h"
#include "game/player/player_movement.h"
#include "game/progression/power_progression.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

// Follows the saved power all the way: from the store to the playing character, and from there to
// the health an enemy loses per knockback.
TEST(PowerInMatch, EveryKnockbackOfARealEnemyCostsTheSavedPowerOfTheCharacterInUse) {
  const struct {
    const char* what;
    std::function<void()> prefs;
    const char* character;  ///< the object that plays
    float power;
  } cases[] = {
      {"a fresh install: the first character, the scene's first power", [] {}, "/Player",
       0},  // 0: the level's table entry 0, read below
      {"character 2 with a bought power",
       [] {
         saved_keys::PlayerIndex().Write(2);
         saved_keys::PlayerLevel(2).Write(3);
         saved_keys::PlayerPower(2).Write(55);
       },
       "/Wizard", 55},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::GameRunner run;
    // Written after the runner exists and before the level loads, so the level starts with these
    // values.
    c.prefs();
    ASSERT_TRUE(run.LoadLevel("Hexagon"));
    const PowerProgression* panel = run.GetWorld().FindComponent<PowerProgression>();
    ASSERT_NE(panel, nullptr);
    // The 0 of the first case stands for the level's own first table entry, so the test does not
    // repeat that number.
    const float power = c.power > 0 ? c.power : static_cast<float>(panel->powerProgression.front());

    GameManager::instance->StartGame(0.0f);
    run.AdvanceSeconds(0.5);
    ASSERT_EQ(GameManager::instance->player.Get(), run.Get<PlayerMovement>(c.character))
        << "the one in use plays";
    EXPECT_FLOAT_EQ(GameManager::instance->player->PlayerPower, power);

    engine::SceneObject* enemy = run.GetWorld().FindWithTag("Enemy");
    ASSERT_NE(enemy, nullptr);
    auto* ai = enemy->GetComponent<AIMovement>();
    ASSERT_TRUE(ai->IsActiveAndEnabled());
    const float full = ai->health->currentHealth;
    // Health must not run out during the test: with a power of 55 the enemy needs more than 110.
    ASSERT_GT(full, 2 * power) << "two hits leave it alive";
    for (int hit = 1; hit <= 2; ++hit) {
      SCOPED_TRACE(hit);
      run.GetWorld().Guard(ai, "KnockBack", [&] { ai->KnockBack(); });
      // Measured from the full health, so a knockback charged twice or not at all would show here.
      EXPECT_FLOAT_EQ(ai->health->currentHealth, full - hit * power);
      // The enemy has to be out of its knockback before the next hit; the margin of 0.1 s takes it
      // past the end.
      run.AdvanceSeconds(ai->knockbackTime + 0.1);  // up again
      ASSERT_FALSE(ai->gettingDamage);
    }
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

}  // namespace
}  // namespace game
