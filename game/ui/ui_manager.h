#pragma once
// UIManager: the screen controller of a level scene (menu overlay, kill counter, coin labels, end screens,
// settings). For now it holds what the match controller talks to: the singleton and the counter and
// end-screen operations.

#include <string>

#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class TypeRegistry;
}

namespace game {

class UIManager : public engine::Component {
 public:
  static constexpr const char* kTypeName = "UIManager";

  /// The first live one wins.
  static engine::Ref<UIManager> instance;

  void OnCreate() override;

  // Virtual so tests can watch the match controller's calls through a subclass.
  /// Writes the kill counter, no animation.
  virtual void SetDeathText(int killedNumber, int total);
  /// Writes the kill counter and pulses it.
  virtual void EnemyDied(int killedNumber, int total);
  /// Starts the win screen; returns at once.
  virtual void PlayerWon();
  /// Starts the loss screen; returns at once.
  virtual void PlayerLose();

  /// The kill counter's text as last written ("3/5").
  [[nodiscard]] const std::string& CounterText() const { return counterText_; }

  static void Register(engine::TypeRegistry& r);

 private:
  void WriteCounter(int killedNumber, int total);

  std::string counterText_;
};

}  // namespace game
