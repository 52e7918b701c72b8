// A whole match on a small arena through the real loop: the player's bomb kills the last enemy and the match
// is won; an enemy's bomb kills the player and it is lost.

#include <gtest/gtest.h>

#include <string>

#include "engine/core/world.h"
#include "engine/ui/joystick.h"
#include "game/combat/field_of_view.h"
#include "game/combat/health.h"
#include "game/enemy/ai_movement.h"
#include "game/match/game_manager.h"
#include "game/player/player_movement.h"
#include "tests/game/game_runner.h"
#include "tests/game/match/match_fixture.h"
#include "tests/game/player/character_scene.h"

namespace game {
namespace {

using engine::Vec3;

/// The match level with one enemy, plus the bomb pools and the victory confetti.
std::string ArenaMatch() {
  std::string scene = testing::MatchScene({.enemies = 1});
  // First in the scene, so the player finds the confetti when it is enabled.
  scene.insert(scene.find('[') + 1, R"(
    {"name": "Pooler", "components": [{"type": "ObjectPooler", "poolItems": [
      {"prefabName": "Bomb", "prefab": "TestBomb", "poolSize": 2},
      {"prefabName": "PlayerBombVfx", "prefab": "TestBombVfx", "poolSize": 2}]}]},
    {"name": "ArenaConfetti", "tag": "Confetti", "components": [{"type": "ParticleEffect", "playOnEnable": false}]},)");
  return scene;
}

TEST(ArenaMatch, WonWhenTheLastEnemyDiesAndLostWhenThePlayerDies) {
  testing::UiSpy::Register();
  for (bool enemySees : {false, true}) {
    SCOPED_TRACE(enemySees ? "the enemy sees the player and bombs it: lost"
                           : "the player bombs the enemy: won");
    testing::CharacterRunner run(ArenaMatch());
    run.Frames(1);
    auto* ui = run.Get<testing::UiSpy>("/Managers");
    auto* player = run.Get<PlayerMovement>("/Player");
    player->PlayerPower = 10;  // an enemy's hit points
    player->EnemyPower = 100;  // the player's
    engine::SceneObject* enemy = run.Find("/Enemy");
    // Face to face 5 m apart, each with the bomb in the hand in front of the body.
    enemy->GetTransform().SetPositionAndRotation({0, 1, 5}, engine::EulerToQuat({0, 180, 0}));
    for (const char* hand : {"/Player/hip/Bomb", "/Enemy/hip/Bomb"})
      run.Find(hand)->GetTransform().SetLocalPosition({0, 0.8f, 0.9f});
    if (enemySees) {
      auto* view = run.Get<FieldOfView>("/Enemy");
      view->viewRadius = 20;
      view->viewAngle = 360;
      view->targetMask = engine::LayerMask::Of(8);
    }
    GameManager::instance->StartGame(0.0f);
    run.AdvanceSeconds(0.3);
    ASSERT_TRUE(player->GameStarted());
    ASSERT_TRUE(run.Get<AIMovement>("/Enemy")->IsActiveAndEnabled());

    if (!enemySees) {  // a flick of the stick throws at the default spot, where the enemy stands
      auto* stick = run.Get<engine::Joystick>("/Canvas/Stick");
      stick->Hold({0, 1});
      run.PhysicsSteps(2);
      stick->ReleaseHold();
    }
    run.AdvanceSeconds(9);

    GameManager* gm = GameManager::instance.Get();
    EXPECT_TRUE(gm->gameOver);
    EXPECT_EQ(ui->Count("PlayerWon"), enemySees ? 0 : 1);
    EXPECT_EQ(ui->Count("PlayerLose"), enemySees ? 1 : 0);
    EXPECT_EQ(run.Get<Health>("/Enemy")->currentHealth <= 0, !enemySees);
    EXPECT_EQ(run.Get<Health>("/Player")->currentHealth <= 0, enemySees);
    EXPECT_EQ(player->IsWon(), !enemySees);
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

}  // namespace
}  // namespace game
