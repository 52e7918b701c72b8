#pragma once
// ChooseLevel: the level-selection window of the main menu. It pages through the levels one at a time with
// each level's name and picture; an unlocked level is played (its index remembered, its scene loaded by
// name), a locked one is bought for `unlockCost` coins. Every opening of the window shows the level last
// played, so browsing without playing is forgotten.
//
// Beyond the name and picture the window can show the level's number ("LEVEL 2 / 8") and a lock over the
// picture of a level not yet unlocked; both are optional.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "game/progression/level.h"

namespace engine {
struct BuildEntry;
class Content;
class Image;
class RichTextLabel;
class SceneObject;
class TextLabel;
class TypeRegistry;
}  // namespace engine

namespace game {

class ChooseLevel : public engine::Component {
 public:
  static constexpr const char* kTypeName = "ChooseLevel";
  static constexpr const char* kPlayText = "Play";
  static constexpr const char* kNotEnoughCoins = "Not enough currency to unlock the level.";

  std::vector<Level> levels;  ///< in browsing order; the index is the level index of the saved keys
  int totalLevels = 0;        ///< entries of `levels`, taken whenever the window opens
  int currentLevelIndex = 0;  ///< the level on show
  engine::Ref<engine::RichTextLabel> levelNameText;    ///< shows the level's name
  engine::Ref<engine::Image> levelImage;               ///< shows the level's picture
  engine::Ref<engine::RichTextLabel> levelButtonText;  ///< "Play" or the unlock price
  int unlockCost = 1000;                               ///< coins for any locked level
  engine::Ref<engine::TextLabel> levelNumberText;      ///< optional: "LEVEL 2 / 8"
  engine::Ref<engine::SceneObject> lockedMark;         ///< optional: shown over the picture of a locked level

  void OnCreate() override;
  void OnEnable() override;

  void NextLevel();
  void PreviousLevel();
  /// The action button: plays an unlocked level, or tries to buy a locked one (buying does not start it).
  void SelectLevel();
  void ShowLevel(int index);
  void UpdateLevelButton();
  [[nodiscard]] bool IsLevelUnlocked(int index) const;
  /// Spends `amount` coins when the balance is at least that; false (nothing spent) otherwise.
  bool PurchaseLevel(int amount);
  /// Saves the level on show as the one to reopen on and loads its scene by name.
  void LoadLevel();

  /// "Unlock 1000<sprite=0>" for the cost set here.
  [[nodiscard]] std::string UnlockText() const;

  /// The levels of the build list, in order: every scene but the training level, which comes last, so a
  /// level's place here is its build index and the level index of the saved keys (the content generator gives
  /// every level window this list).
  [[nodiscard]] static std::vector<const engine::BuildEntry*> LevelScenes(const engine::Content& content);
  /// The level saved in "LevelIndex", else the first level; empty without levels.
  [[nodiscard]] static std::string SavedLevelScene(const engine::Content& content);
  /// The scene to start the game on: the training level on a first launch (the training neither finished nor
  /// skipped, and no coins or level choice saved, so a player from before the training is not sent back),
  /// else SavedLevelScene.
  [[nodiscard]] static std::string StartScene(const engine::Content& content);

  static void Register(engine::TypeRegistry& r);

 private:
  /// Steps 2 and 3 of creation, on every opening: the saved level, shown.
  void ShowSavedLevel();
  [[nodiscard]] bool InRange(int index) const { return index >= 0 && index < totalLevels; }
};

}  // namespace game
