#pragma once
// The --bot player: plays a match as a person would, through the same taps and stick the screen gives one.
// On the menu it taps the play button; in the match it walks toward the enemy its character faces (or the
// nearest one still standing), probing the ground ahead so that it never walks off the floor and keeping
// out of the hazards it has seen (BotHazards: a blinking danger sign, a glove about to punch, barrels,
// falling rocks, the road ahead of a car; standing in one, it first gets out), lets go of the stick (which
// throws) as soon as the enemy the throw aims at stands in front of the character, and circles while the hand
// is empty; on the end panel it taps the reward wheel, so the rewarded video runs and the multiplied reward
// is paid. On the training level it walks round the throw spot until the bomb is handed out, faces the spot
// and lets go, until the completion panel comes up; there it taps "Play", which leads on to the arena.
//
// It reads the game's state but changes it only through engine::UiDriver.

#include <string>

#include "app/bot_hazards.h"
#include "engine/base/random.h"
#include "engine/core/math.h"
#include "engine/core/world.h"
#include "engine/ui/joystick.h"

namespace game {
class PlayerTraining;
}  // namespace game

namespace app {

class Bot final : public engine::WorldObserver {
 public:
  static constexpr double kMenuDelay = 0.5;  ///< s of a scene's life before the bot taps play or walks
  // s after the end panel opens before the wheel is tapped, drawn in this range like a person's reaction; the
  // video (0.5 s wait, 3 s long) then ends before the decline control shows at 4 s.
  static constexpr double kWheelDelayMin = 0.1;
  static constexpr double kWheelDelayMax = 0.3;
  static constexpr double kThrowPause = 0.25;   ///< s the stick stays released after a throw
  static constexpr float kProbeNear = 1.2f;     ///< m ahead of the character, first ground probe
  static constexpr float kProbeFar = 2.6f;      ///< m ahead, second ground probe
  static constexpr float kProbeSide = 0.4f;     ///< m either side of the first probe that must be ground too
  static constexpr float kProbeHeight = 2.0f;   ///< m above the character's feet the probe ray starts
  static constexpr float kProbeDepth = 4.0f;    ///< m the probe ray reaches down
  static constexpr float kLowestFloor = -0.8f;  ///< m, ground below this is sinking or gone
  static constexpr float kTurnStep = 30;        ///< degrees between the directions tried around the goal
  static constexpr float kSameDirection = 0.05f;  ///< stick units; a smaller change keeps the present hold
  static constexpr float kThrowCone = 60;         ///< degrees either side of the facing a throw may aim at
  static constexpr float kStrafeTurn =
      60;  ///< degrees the floor may bend a circling walk before it turns back
  static constexpr float kDegToRad = 3.14159265f / 180.0f;
  static constexpr float kHazardProbeNear = 0.7f;  ///< m ahead, first look for a hazard on the way
  static constexpr float kHazardProbeFar = 1.6f;   ///< m ahead, second look
  static constexpr float kTrainingRadius = 4.5f;   ///< m from the training's throw spot the bot walks round
  static constexpr float kTrainingFacing = 25;     ///< degrees off the spot the facing may be for a throw
  static constexpr double kReadPanel = 1.0;        ///< s the completion panel is looked at before "Play"

  explicit Bot(engine::World& world);
  ~Bot() override;
  Bot(const Bot&) = delete;
  Bot& operator=(const Bot&) = delete;

  /// Decides this frame's input; before each World::Frame.
  void BeforeFrame();
  void OnSceneLoaded(const std::string& name, int buildIndex) override;

  /// Times the bot let go of the stick to throw (for tests and the report).
  [[nodiscard]] int Throws() const { return throws_; }
  [[nodiscard]] bool TappedWheel() const { return tappedWheel_; }

 private:
  void PlayMenu();
  void PlayMatch();
  void PlayEndPanel();
  void PlayTraining(const game::PlayerTraining& trainee);
  /// Ground under a point ahead of the character (tag "Ground", not sinking).
  [[nodiscard]] bool GroundAt(const engine::Vec3& point) const;
  /// The goal direction, or the nearest direction to it that keeps the character on the floor and, with
  /// `avoidHazards`, out of the hazards' zones; zero when none.
  [[nodiscard]] engine::Vec3 SafeDirection(const engine::Vec3& from, const engine::Vec3& goal,
                                           bool avoidHazards) const;
  void Hold(engine::Vec2 direction);
  void Release();
  /// The scene's first joystick, found once per scene; nullptr without one.
  engine::Joystick* Stick();

  engine::World& world_;
  double sceneStart_ = 0;  ///< s of game time the active scene loaded
  bool tappedPlay_ = false;
  bool tappedWheel_ = false;
  double endPanelSeen_ = -1;  ///< s of game time the end panel was first seen open; -1 not yet
  double completeSeen_ = -1;  ///< s of game time the training's completion panel was first seen; -1 not yet
  bool tappedTrainingPlay_ = false;
  double wheelDelay_ = 0;     ///< s, drawn when the end panel opens
  double releasedUntil_ = 0;  ///< s of game time until which the stick stays released
  float strafeSide_ = 1;      ///< +1 or -1: which way round the bot circles an enemy while its hand is empty
  bool holding_ = false;
  engine::Vec2 held_{0};  ///< the direction being held
  engine::Ref<engine::Joystick> stick_;
  BotHazards hazards_;
  int throws_ = 0;
  // The bot's own draws: a replay plays its inputs without it, so it must not take from the game's source.
  engine::Random random_;
};

}  // namespace app
