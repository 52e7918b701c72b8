#include "app/bot.h"

#include <cmath>
#include <limits>

#include "engine/core/random.h"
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

bool Standing(const engine::SceneObject& enemy) {
  if (!enemy.ActiveInHierarchy()) return false;
  const game::Health* health = enemy.GetComponent<game::Health>();
  return health == nullptr || health->currentHealth > 0;
}

}  // namespace

Bot::Bot(engine::World& world) : world_(world) { world_.AddObserver(this); }

Bot::~Bot() { world_.RemoveObserver(this); }

void Bot::OnSceneLoaded(const std::string&, int) {
  sceneStart_ = world_.Time();
  tappedPlay_ = false;
  tappedWheel_ = false;
  endPanelSeen_ = -1;
  releasedUntil_ = 0;
  holding_ = false;  // the new scene's joystick starts released
}

void Bot::BeforeFrame() {
  game::UIManager* ui = game::UIManager::instance.Get();
  if (ui == nullptr) return;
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
  const game::AdWheel* wheel = ui->adWheel.Get();
  if (panel == nullptr || wheel == nullptr || !panel->ActiveInHierarchy()) return;
  if (endPanelSeen_ < 0) {
    endPanelSeen_ = world_.Time();
    wheelDelay_ = engine::Random::Global().Range(static_cast<float>(kWheelDelayMin),
                                                 static_cast<float>(kWheelDelayMax));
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

  const game::FieldOfView* view = player->Object().GetComponent<game::FieldOfView>();
  bool enemyInView = false;
  if (view != nullptr) {
    for (const engine::Ref<engine::SceneObject>& seen : view->visibleTargets) {
      const engine::SceneObject* target = seen.Get();
      if (target != nullptr && target->CompareTag("Enemy") && Standing(*target)) enemyInView = true;
    }
  }
  // A release after moving throws; only worth it when the aim has a target and the hand is armed.
  if (enemyInView && player->CanThrow() && player->HasMoved() && holding_) {
    Release();
    ++throws_;
    releasedUntil_ = world_.Time() + kThrowPause;
    return;
  }

  const engine::Vec3 from = player->Object().GetTransform().Position();
  const engine::SceneObject* nearest = nullptr;
  float best = std::numeric_limits<float>::max();
  for (const engine::Ref<engine::SceneObject>& ref : gm->allEnemies) {
    const engine::SceneObject* enemy = ref.Get();
    if (enemy == nullptr || !Standing(*enemy)) continue;
    const engine::Vec3 d = enemy->GetTransform().Position() - from;
    const float distance = d.x * d.x + d.z * d.z;
    if (distance < best) {
      best = distance;
      nearest = enemy;
    }
  }
  // Without an enemy, or with one in view while the hand is empty, drift toward the middle of the arena,
  // which stays floored longest.
  engine::Vec3 goal = nearest != nullptr ? nearest->GetTransform().Position() - from : -from;
  if (enemyInView && !player->CanThrow()) goal = -from;
  const engine::Vec3 direction = SafeDirection(from, Flat(goal));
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

engine::Vec3 Bot::SafeDirection(const engine::Vec3& from, const engine::Vec3& goal) const {
  if (goal.x == 0 && goal.z == 0) return goal;
  // The goal first, then ever wider turns to either side.
  for (float turn = 0; turn <= 180; turn += kTurnStep) {
    for (float sign : {1.0f, -1.0f}) {
      const engine::Vec3 d = Turned(goal, sign * turn);
      if (GroundAt(from + d * kProbeNear) && GroundAt(from + d * kProbeFar)) return d;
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
