#include "app/bot.h"

#include <cmath>
#include <glm/geometric.hpp>
#include <limits>

#include "engine/base/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/raycast_hit.h"
#include "engine/ui/ui_driver.h"
#include "game/combat/field_of_view.h"
#include "game/combat/health.h"
#include "game/match/game_manager.h"
#include "game/player/player_movement.h"
#include "game/progression/ad_wheel.h"
#include "game/training/player_training.h"
#include "game/ui/ui_manager.h"

namespace app {
namespace {

// Characters, their bones and thrown things carry these layers; the ground probe looks through them.
constexpr int kPlayerLayer = 8;
constexpr int kEnemyLayer = 9;
constexpr int kRagdollLayer = 10;

engine::LayerMask GroundProbeMask() {
  engine::LayerMask m = engine::LayerMask::All();
  for (int layer : {kPlayerLayer, kEnemyLayer, kRagdollLayer})
    m.bits &= ~(1u << static_cast<unsigned>(layer));
  return m;
}

engine::Vec3 Flat(engine::Vec3 v) {
  v.y = 0;
  const float length = std::sqrt(v.x * v.x + v.z * v.z);
  return length > 1e-4f ? v / length : engine::Vec3(0);
}

engine::Vec3 Turned(const engine::Vec3& v, float degrees) {
  const float r = degrees * 3.14159265f / 180.0f;
  const float c = std::cos(r), s = std::sin(r);
  return {v.x * c + v.z * s, 0, -v.x * s + v.z * c};
}

float FlatDistance(const engine::Vec3& a, const engine::Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

bool Standing(const engine::SceneObject& enemy) {
  if (!enemy.ActiveInHierarchy()) return false;
  const game::Health* health = enemy.GetComponent<game::Health>();
  return health == nullptr || health->currentHealth > 0;
}

}  // namespace

Bot::Bot(engine::World& world)
    : world_(world), random_(engine::Random::Global().SeedValue() ^ 0xb0bb0bb0bb0bb0bbull) {
  world_.AddObserver(this);
}

Bot::~Bot() { world_.RemoveObserver(this); }

void Bot::OnSceneLoaded(const std::string&, int) {
  sceneStart_ = world_.Time();
  tappedPlay_ = false;
  tappedWheel_ = false;
  endPanelSeen_ = -1;
  completeSeen_ = -1;
  tappedTrainingPlay_ = false;
  releasedUntil_ = 0;
  strafeSide_ = 1;
  hazards_.Reset();
  holding_ = false;  // the new scene's joystick starts released
}

void Bot::BeforeFrame() {
  game::UIManager* ui = game::UIManager::instance.Get();
  if (ui == nullptr) {
    // No menu: the training level, or a scene the bot has nothing to do in.
    if (const game::PlayerTraining* trainee = world_.FindComponent<game::PlayerTraining>())
      PlayTraining(*trainee);
    return;
  }
  if (!ui->started) {
    PlayMenu();
    return;
  }
  const game::GameManager* gm = game::GameManager::instance.Get();
  if (gm != nullptr && gm->gameOver) {
    Release();
    PlayEndPanel();
    return;
  }
  PlayMatch();
}

void Bot::PlayMenu() {
  if (tappedPlay_ || world_.Time() - sceneStart_ < kMenuDelay) return;
  engine::SceneObject* root = world_.FindByPath("/Canvas/MainMenu/Play");
  if (root == nullptr || !root->ActiveInHierarchy()) return;
  tappedPlay_ = engine::UiDriver(world_).Tap(root->Path());
}

void Bot::PlayEndPanel() {
  const game::UIManager* ui = game::UIManager::instance.Get();
  if (ui == nullptr || tappedWheel_) return;
  const engine::SceneObject* panel = ui->EndPanel.Get();
  const auto* wheel = dynamic_cast<const game::AdWheel*>(ui->adWheel.Get());
  if (panel == nullptr || wheel == nullptr || !panel->ActiveInHierarchy()) return;
  if (endPanelSeen_ < 0) {
    endPanelSeen_ = world_.Time();
    wheelDelay_ = random_.Range(static_cast<float>(kWheelDelayMin), static_cast<float>(kWheelDelayMax));
  }
  if (world_.Time() - endPanelSeen_ < wheelDelay_) return;
  tappedWheel_ = engine::UiDriver(world_).Tap(wheel->Object().Path());
}

void Bot::PlayMatch() {
  const game::GameManager* gm = game::GameManager::instance.Get();
  const game::PlayerMovement* player = gm != nullptr ? gm->player.Get() : nullptr;
  if (player == nullptr || !player->GameStarted() || player->gettingDamage) {
    Release();
    return;
  }
  if (world_.Time() < releasedUntil_) return;

  const engine::Transform& body = player->Object().GetTransform();
  const engine::Vec3 from = body.Position();
  // Standing in a hazard's way comes first: out of it, by the shortest way that stays on the floor.
  hazards_.Update(world_, world_.Time());
  const engine::Vec3 escape = hazards_.Escape(from);
  if (escape.x != 0 || escape.z != 0) {
    const engine::Vec3 out = SafeDirection(from, escape, false);
    if (out.x != 0 || out.z != 0) {
      Hold({out.x, out.z});
      return;
    }
  }
  // The character faces the first enemy its view cone lists and throws at the closest one it sees.
  const game::FieldOfView* view = player->Object().GetComponent<game::FieldOfView>();
  const engine::SceneObject* faced = nullptr;
  const engine::SceneObject* aimed = nullptr;
  float aimedDistance = std::numeric_limits<float>::max();
  if (view != nullptr) {
    for (const engine::Ref<engine::SceneObject>& seen : view->visibleTargets) {
      const engine::SceneObject* target = seen.Get();
      if (target == nullptr || !target->CompareTag("Enemy") || !Standing(*target)) continue;
      if (faced == nullptr) faced = target;
      const float distance = FlatDistance(target->GetTransform().Position(), from);
      if (distance < aimedDistance) {
        aimedDistance = distance;
        aimed = target;
      }
    }
  }
  // A release after moving throws. Only worth it with a target, an armed hand and the target in front: a
  // bomb thrown over the shoulder starts inside the character's own body and drops at its feet.
  const bool inFront =
      aimed != nullptr && glm::dot(Flat(body.Forward()), Flat(aimed->GetTransform().Position() - from)) >=
                              std::cos(kThrowCone * kDegToRad);
  if (inFront && player->CanThrow() && player->HasMoved() && holding_) {
    Release();
    ++throws_;
    releasedUntil_ = world_.Time() + kThrowPause;
    return;
  }

  // Walk at the enemy the character faces, so that it becomes the closest one and the throw goes forward;
  // without one in view, at the nearest enemy standing.
  const engine::SceneObject* goalEnemy = faced;
  if (goalEnemy == nullptr) {
    float best = std::numeric_limits<float>::max();
    for (const engine::Ref<engine::SceneObject>& ref : gm->allEnemies) {
      const engine::SceneObject* enemy = ref.Get();
      if (enemy == nullptr || !Standing(*enemy)) continue;
      const float distance = FlatDistance(enemy->GetTransform().Position(), from);
      if (distance < best) {
        best = distance;
        goalEnemy = enemy;
      }
    }
  }
  // Without an enemy, drift toward the middle of the arena, which stays floored longest.
  engine::Vec3 goal = goalEnemy != nullptr ? Flat(goalEnemy->GetTransform().Position() - from) : Flat(-from);
  // The hand is empty: circle the enemy instead of closing in, always the same way round until the floor
  // ends that way, so the stick never flips back and forth over one spot.
  const bool circling = faced != nullptr && !player->CanThrow();
  if (circling) goal = Turned(goal, 90 * strafeSide_);
  const engine::Vec3 direction = SafeDirection(from, goal, true);
  if (circling && glm::dot(direction, goal) < std::cos(kStrafeTurn * kDegToRad)) strafeSide_ = -strafeSide_;
  if (direction.x == 0 && direction.z == 0) {
    Release();
    return;
  }
  Hold({direction.x, direction.z});
}

void Bot::PlayTraining(const game::PlayerTraining& trainee) {
  if (const engine::SceneObject* complete = trainee.TrainingCompleteCanvas.Get();
      complete != nullptr && complete->ActiveInHierarchy()) {
    Release();
    if (completeSeen_ < 0) completeSeen_ = world_.Time();
    if (tappedTrainingPlay_ || world_.Time() - completeSeen_ < kReadPanel) return;
    tappedTrainingPlay_ = engine::UiDriver(world_).Tap(complete->Path() + "/Card/Play");
    return;
  }
  // A moment to read the first panel, as on the menu.
  if (world_.Time() - sceneStart_ < kMenuDelay) return;
  const engine::SceneObject* spotObject = trainee.defaultThrowPos.Get();
  if (spotObject == nullptr || world_.Time() < releasedUntil_) return;
  const engine::Transform& body = trainee.Object().GetTransform();
  const engine::Vec3 from = body.Position();
  const engine::Vec3 spot = spotObject->GetTransform().Position();
  const engine::Vec3 toSpot = Flat(spot - from);
  // Armed: turn to the spot and let go once facing it (the throw always goes to the spot; one over the
  // shoulder would start inside the body).
  if (trainee.CanThrow() && trainee.HasMoved()) {
    if (holding_ && glm::dot(Flat(body.Forward()), toSpot) >= std::cos(kTrainingFacing * kDegToRad)) {
      Release();
      ++throws_;
      releasedUntil_ = world_.Time() + kThrowPause;
      return;
    }
    const engine::Vec3 direction = SafeDirection(from, toSpot, false);
    if (direction.x != 0 || direction.z != 0) Hold({direction.x, direction.z});
    return;
  }
  // The hand is empty: walking is what hands out the bomb, so walk round the spot, drawn back to the circle.
  const float distance = FlatDistance(spot, from);
  const engine::Vec3 round = Turned(toSpot, 90 * strafeSide_);
  const engine::Vec3 goal = Flat(round + toSpot * ((distance - kTrainingRadius) / kTrainingRadius));
  const engine::Vec3 direction = SafeDirection(from, goal, false);
  if (glm::dot(direction, goal) < std::cos(kStrafeTurn * kDegToRad)) strafeSide_ = -strafeSide_;
  if (direction.x == 0 && direction.z == 0) {
    Release();
    return;
  }
  Hold({direction.x, direction.z});
}

bool Bot::GroundAt(const engine::Vec3& point) const {
  engine::RaycastHit hit;
  const engine::Vec3 origin{point.x, point.y + kProbeHeight, point.z};
  if (!world_.System<engine::PhysicsWorld>().Raycast(origin, {0, -1, 0}, kProbeHeight + kProbeDepth,
                                                     GroundProbeMask(), &hit)) {
    return false;
  }
  return hit.collider != nullptr && hit.collider->Object().CompareTag("Ground") && hit.point.y > kLowestFloor;
}

engine::Vec3 Bot::SafeDirection(const engine::Vec3& from, const engine::Vec3& goal, bool avoidHazards) const {
  if (goal.x == 0 && goal.z == 0) return goal;
  // The goal first, then ever wider turns to either side.
  for (float turn = 0; turn <= 180; turn += kTurnStep) {
    for (float sign : {1.0f, -1.0f}) {
      const engine::Vec3 d = Turned(goal, sign * turn);
      const bool clear = !avoidHazards || (!hazards_.Danger(from + d * kHazardProbeNear) &&
                                           !hazards_.Danger(from + d * kHazardProbeFar));
      // Ground a body's width either side of the near probe too: a walk along a bridge's edge would have
      // the character's shoulder over the void.
      const engine::Vec3 side{-d.z * kProbeSide, 0, d.x * kProbeSide};
      const engine::Vec3 near = from + d * kProbeNear;
      if (clear && GroundAt(near) && GroundAt(near + side) && GroundAt(near - side) &&
          GroundAt(from + d * kProbeFar)) {
        return d;
      }
      if (turn == 0 || turn == 180) break;
    }
  }
  return engine::Vec3(0);
}

engine::Joystick* Bot::Stick() {
  if (!stick_.Exists()) {
    const std::vector<engine::Joystick*> sticks = world_.FindComponents<engine::Joystick>(true);
    if (!sticks.empty()) stick_ = sticks.front();
  }
  return stick_.Get();
}

void Bot::Hold(engine::Vec2 direction) {
  // A hold lasts until changed.
  const engine::Vec2 d = direction - held_;
  if (holding_ && d.x * d.x + d.y * d.y < kSameDirection * kSameDirection) return;
  if (engine::Joystick* stick = Stick()) {
    stick->Hold(direction);
    holding_ = true;
  } else {
    holding_ = engine::UiDriver(world_).HoldJoystick(direction);  // logs the missing stick
  }
  held_ = direction;
}

void Bot::Release() {
  if (!holding_) return;
  if (engine::Joystick* stick = Stick()) {
    stick->ReleaseHold();
  } else {
    (void)engine::UiDriver(world_).ReleaseJoystick();
  }
  holding_ = false;
}

}  // namespace app
