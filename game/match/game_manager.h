#pragma once
// GameManager: the match controller of a level scene. Starts the match when the menu hands over, releases the
// player and the enemies after the menu's slide-out, counts enemy deaths and decides the outcome exactly
// once: won when every enemy counted at the start has died, lost when the player has died. A new match is
// always a fresh scene load; nothing here is reset in place.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/combat/match_referee.h"
#include "game/match/match_screens.h"

namespace engine {
class SceneObject;
class TypeRegistry;
}  // namespace engine

namespace game {

class PlayerMovement;

class GameManager : public MatchReferee {
 public:
  enum class Outcome { None, Won, Lost };

  static constexpr const char* kTypeName = "GameManager";
  static constexpr float kReleaseDelay = 0.2f;  ///< s after the transition time until player and enemies move
  static constexpr float kWinScreenDelay = 6;   ///< s from the last kill to the win screen
  static constexpr int kTargetFrameRate = 60;   ///< frames per second asked of the engine

  /// The menu's virtual camera; deactivated at the start so the match camera takes over.
  engine::Ref<engine::SceneObject> StartCam;
  /// Every object tagged "Enemy" when the match started; fixed from then on.
  std::vector<engine::Ref<engine::SceneObject>> allEnemies;
  /// The last one created wins.
  static engine::Ref<GameManager> instance;
  int totalEnemies = 0;
  engine::Ref<MatchScreens> uIManager;  ///< the screens, found when the match starts
  int currentKilled = 0;                ///< only grows, and only until the outcome is decided
  engine::Ref<PlayerMovement> player;
  bool Started = false;
  /// The level's hazard driver, optional; active only while the match runs.
  engine::Ref<engine::SceneObject> levelScript;
  bool gameOver = false;            ///< the outcome is decided; turns true once
  Outcome outcome = Outcome::None;  ///< what was decided, set with gameOver

  void OnCreate() override;
  void OnFirstFrame() override;

  /// The menu hands over; `time` is its transition in seconds. A second call does nothing.
  void StartGame(float time);
  /// One enemy's hit points reached zero.
  void EnemyDied() override;
  /// The player's hit points reached zero.
  void PlayerLose() override;

  /// Menu camera off at once; player and enemies released `time` + kReleaseDelay later.
  engine::Sequence StartGameCor(float time);
  /// The win screen kWinScreenDelay after the last kill.
  engine::Sequence WonDelay();

  static void Register(engine::TypeRegistry& r);

 private:
  /// Every enemy's off-screen arrow off: the match is decided.
  void IndicatorsOff();
};

}  // namespace game
