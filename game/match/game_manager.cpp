/*
 * Runs one match from hand-over to result. StartGame counts the enemies and starts the delayed
 * release; after that, EnemyDied and PlayerLose race to set gameOver, and whichever sets it first
 * fixes the outcome, since both return once it is true. Either ending switches the hazards and the
 * enemy arrows off.
 */
#include "game/match/game_manager.h"

#include "engine/base/missing_reference.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/ui/off_screen_indicator.h"
#include "game/enemy/ai_movement.h"
#include "game/player/player_movement.h"

namespace game {

engine::Ref<GameManager> GameManager::instance;

void GameManager::OnCreate() { instance = this; }

void GameManager::OnFirstFrame() { GetWorld().SetTargetFrameRate(kTargetFrameRate); }

void GameManager::StartGame(float time) {
  if (Started) return;
  if (engine::SceneObject* script = levelScript.Get()) script->SetActive(true);
  Started = true;

  engine::World& world = GetWorld();
  uIManager = world.FindComponent<MatchScreens>();
  allEnemies.clear();
  // The enemies must already be in the scene here: one spawned later is neither released by
  // StartGameCor nor added to the total.
  for (engine::SceneObject* enemy : world.FindObjectsWithTag("Enemy")) allEnemies.emplace_back(enemy);
  totalEnemies = static_cast<int>(allEnemies.size());
  uIManager->SetDeathText(currentKilled, totalEnemies);

  engine::SceneObject& playerObject =
      engine::Require(world.FindWithTag("Player"), "object tagged \"Player\"");
  player = playerObject.GetComponent<PlayerMovement>();
  StartSequence(StartGameCor(time), "StartGameCor");
}

engine::Sequence GameManager::StartGameCor(float time) {
  StartCam->SetActive(false);
  // With a menu transition of 1 s the characters start moving after 1.2 s.
  co_await engine::Seconds{static_cast<double>(time) + kReleaseDelay};
  player->StartGame();
  for (const engine::Ref<engine::SceneObject>& enemy : allEnemies) {
    engine::Require(enemy->GetComponent<AIMovement>(), "AIMovement").SetEnabled(true);
    engine::Require(enemy->GetComponent<engine::OffScreenIndicator>(), "OffScreenIndicator").SetEnabled(true);
  }
}

void GameManager::EnemyDied() {
  // An enemy that falls after the player's death is no kill of a match already lost.
  if (gameOver) return;
  ++currentKilled;
  uIManager->EnemyDied(currentKilled, totalEnemies);
  // With 5 enemies the fourth death makes 4 < 5 and stops here; the fifth makes 5 < 5 false and
  // goes on to the win.
  if (currentKilled < totalEnemies) return;
  if (engine::SceneObject* script = levelScript.Get()) script->SetActive(false);
  // Set now and not with the delayed win screen, so a player who dies during that delay can no
  // longer turn the win into a loss.
  gameOver = true;
  outcome = Outcome::Won;
  IndicatorsOff();
  player->Won();
  StartSequence(WonDelay(), "WonDelay");
}

engine::Sequence GameManager::WonDelay() {
  co_await engine::Seconds{kWinScreenDelay};
  uIManager->PlayerWon();
}

void GameManager::PlayerLose() {
  if (gameOver) return;
  gameOver = true;
  outcome = Outcome::Lost;
  if (engine::SceneObject* script = levelScript.Get()) script->SetActive(false);
  IndicatorsOff();
  uIManager->PlayerLose();
}

void GameManager::IndicatorsOff() {
  // The match is decided: arrows to enemies still standing would only point under the end panel.
  for (const engine::Ref<engine::SceneObject>& enemy : allEnemies) {
    // An enemy of the list may be gone by the end of the match, so its reference is tested here,
    // and one without an arrow is passed over.
    if (engine::SceneObject* e = enemy.Get()) {
      if (auto* indicator = e->GetComponent<engine::OffScreenIndicator>()) indicator->SetEnabled(false);
    }
  }
}

void GameManager::Register(engine::TypeRegistry& r) {
  r.Register<GameManager>(kTypeName)
      .Field("StartCam", &GameManager::StartCam)
      .Field("uIManager", &GameManager::uIManager)  // taken at the start; named in the log when missing
      .Field("player", &GameManager::player)
      .Field("levelScript", &GameManager::levelScript)
      .Operation("StartGame", &GameManager::StartGame)
      .Operation("EnemyDied", &GameManager::EnemyDied)
      .Operation("PlayerLose", &GameManager::PlayerLose);
}

}  // namespace game
