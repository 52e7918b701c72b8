#include "game/ui/ui_manager.h"

#include "engine/core/type_registry.h"

namespace game {

engine::Ref<UIManager> UIManager::instance;

void UIManager::OnCreate() {
  if (!instance.Exists()) instance = this;
}

void UIManager::WriteCounter(int killedNumber, int total) {
  // The label itself (scoreText) is built with the HUD.
  counterText_ = std::to_string(killedNumber) + "/" + std::to_string(total);
}

void UIManager::SetDeathText(int killedNumber, int total) { WriteCounter(killedNumber, total); }

void UIManager::EnemyDied(int killedNumber, int total) {
  // The pulse of the counter is built with the HUD.
  WriteCounter(killedNumber, total);
}

void UIManager::PlayerWon() {
  // The win screen is built with the end-of-match screens.
}

void UIManager::PlayerLose() {
  // The loss screen is built with the end-of-match screens.
}

void UIManager::Register(engine::TypeRegistry& r) { r.Register<UIManager>(kTypeName); }

}  // namespace game
