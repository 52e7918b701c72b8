/*
 * Pages through the level list, sells locked levels for coins and loads the chosen scene; its
 * static functions pick the scene the game starts on. Opening the window reads the saved index,
 * and browsing then moves only currentLevelIndex, from which the button and the load work. The
 * saved keys change at two points: a purchase writes the coins and the unlock flag, a load writes
 * the level index. ShowSavedLevel has to run first, because it sets the totalLevels that every
 * range check relies on.
 */
#include "game/progression/choose_level.h"

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text_label.h"
#include "game/audio/sound_manager.h"
#include "game/base/saved_keys.h"
#include "game/training/player_training.h"
#include "game/ui/ui_manager.h"

namespace game {

void ChooseLevel::OnCreate() {
  // Level 0 is always playable: its key is made the first time the window comes up.
  const IntKey first = saved_keys::LevelUnlocked(0);
  // Tests for the key's presence, not its value, so a value already stored is left as it is.
  if (!first.Exists()) first.Write(1);
  ShowSavedLevel();
}

// Runs right after OnCreate on the first opening as well; showing the saved level twice changes nothing.
void ChooseLevel::OnEnable() { ShowSavedLevel(); }

void ChooseLevel::ShowSavedLevel() {
  // Taken before the range check below, since InRange compares against totalLevels.
  totalLevels = static_cast<int>(levels.size());
  currentLevelIndex = saved_keys::LevelIndex().Read();
  // With an empty list there is no level to fall back on; the index stays as read and ShowLevel
  // logs the error and draws nothing.
  if (!InRange(currentLevelIndex) && totalLevels > 0) {
    // Not something the game writes (a level list that shrank, a store edited by hand): open on the first.
    engine::LogWarning("ChooseLevel: saved \"LevelIndex\" ", currentLevelIndex, " is outside the ",
                       totalLevels, " levels; showing level 0");
    currentLevelIndex = 0;
  }
  ShowLevel(currentLevelIndex);
}

void ChooseLevel::NextLevel() {
  SoundManager::soundManager->PlayButtonSound();
  // Wraps past the end: with 8 levels, index 7 gives 8 > 7 and so returns to 0.
  currentLevelIndex = currentLevelIndex + 1 > totalLevels - 1 ? 0 : currentLevelIndex + 1;
  ShowLevel(currentLevelIndex);
}

void ChooseLevel::PreviousLevel() {
  SoundManager::soundManager->PlayButtonSound();
  --currentLevelIndex;
  // Wraps the other way: from 0 the index drops to -1 and becomes 7 of 8 levels. An empty list
  // leaves it at -1, which ShowLevel rejects.
  if (currentLevelIndex < 0) currentLevelIndex = totalLevels - 1;
  ShowLevel(currentLevelIndex);
}

// Draws the name, picture and number from index but the button from currentLevelIndex, which it
// does not set. Callers set currentLevelIndex first so that both describe the same level.
void ChooseLevel::ShowLevel(int index) {
  if (!InRange(index)) {
    engine::LogError("ChooseLevel: no level ", index, " to show (", totalLevels, " in the list)");
    return;
  }
  const Level& level = levels[static_cast<std::size_t>(index)];
  levelNameText->SetText(level.levelName);
  levelImage->SetSprite(level.levelImage);
  if (engine::TextLabel* number = levelNumberText.Get()) {
    number->SetText("LEVEL " + std::to_string(index + 1) + " / " + std::to_string(totalLevels));
  }
  UpdateLevelButton();
}

std::string ChooseLevel::UnlockText() const { return "Unlock " + std::to_string(unlockCost) + "<sprite=0>"; }

void ChooseLevel::UpdateLevelButton() {
  const bool unlocked = IsLevelUnlocked(currentLevelIndex);
  levelButtonText->SetText(unlocked ? kPlayText : UnlockText());
  if (engine::SceneObject* mark = lockedMark.Get()) mark->SetActive(!unlocked);
}

// Only a stored 1 counts as unlocked; any other value leaves the level locked.
bool ChooseLevel::IsLevelUnlocked(int index) const { return saved_keys::LevelUnlocked(index).Read() == 1; }

bool ChooseLevel::PurchaseLevel(int amount) {
  if (amount < 0) {
    // A negative price would pay the player for unlocking.
    engine::LogError("ChooseLevel: unlockCost ", amount, " is negative; nothing bought");
    return false;
  }
  // A balance equal to the price is enough: 1000 coins buy a level costing 1000 and leave 0.
  // Nothing has been written yet when this returns false.
  if (saved_keys::Coins().Read() < amount) return false;
  saved_keys::AddCoins(-static_cast<long long>(amount));
  UIManager::instance->SetCoinsText();
  return true;
}

void ChooseLevel::SelectLevel() {
  SoundManager::soundManager->PlayButtonSound();
  if (!InRange(currentLevelIndex)) {
    engine::LogError("ChooseLevel: no level ", currentLevelIndex, " to select (", totalLevels,
                     " in the list)");
    return;
  }
  if (IsLevelUnlocked(currentLevelIndex)) {
    LoadLevel();
    return;
  }
  // The coins are taken before the flag is written, and a refused purchase writes neither, so the
  // level stays locked and only the message is logged.
  if (PurchaseLevel(unlockCost)) {
    saved_keys::LevelUnlocked(currentLevelIndex).Write(1);
    UpdateLevelButton();  // now "Play"; this tap does not start the level
    return;
  }
  engine::LogMessage(kNotEnoughCoins);
}

void ChooseLevel::LoadLevel() {
  if (!InRange(currentLevelIndex)) {
    engine::LogError("ChooseLevel: no level ", currentLevelIndex, " to load (", totalLevels, " in the list)");
    return;
  }
  const std::string& name = levels[static_cast<std::size_t>(currentLevelIndex)].levelName;
  // Only scenes of the build list are ever loaded, by name: a level entry can never reach a file of its own
  // choosing, and one that names no scene of the build is not remembered as the level to start on.
  if (GetWorld().GetContent().FindScene(name) == nullptr) {
    engine::LogError("ChooseLevel: level ", currentLevelIndex, " names \"", name,
                     "\", which is not a scene of the build list; nothing loaded");
    return;
  }
  // Saved only after the scene was found and before the load is requested, so the next opening of
  // the window shows this level.
  saved_keys::LevelIndex().Write(currentLevelIndex);
  engine::LogMessage("Loading level: ", name);
  GetWorld().LoadScene(name);
}

// The training scene is filtered out by name and the rest keep their order: a build list of A, B
// and the training scene gives A at 0 and B at 1.
std::vector<const engine::BuildEntry*> ChooseLevel::LevelScenes(const engine::Content& content) {
  std::vector<const engine::BuildEntry*> levels;
  for (const engine::BuildEntry& entry : content.BuildList()) {
    if (entry.name != PlayerTraining::kTrainingScene) levels.push_back(&entry);
  }
  return levels;
}

std::string ChooseLevel::SavedLevelScene(const engine::Content& content) {
  const std::vector<const engine::BuildEntry*> levels = LevelScenes(content);
  if (levels.empty()) return {};
  const int saved = saved_keys::LevelIndex().Read();
  // The negative test comes before the index is cast to an unsigned size. With 8 levels, a saved 8
  // is already outside and yields the first scene; the saved key itself is not corrected here.
  if (saved < 0 || saved >= static_cast<int>(levels.size())) {
    engine::LogWarning("saved \"LevelIndex\" ", saved, " is outside the ", levels.size(),
                       " levels; starting on the first");
    return levels.front()->name;
  }
  return levels[static_cast<std::size_t>(saved)]->name;
}

std::string ChooseLevel::StartScene(const engine::Content& content) {
  // All three conditions must hold. The coin and level keys are tested for presence, so a player
  // with a stored balance of 0 still counts as returning and goes to the saved level.
  const bool firstLaunch = saved_keys::TrainingSeen().Read() != 1 && !saved_keys::Coins().Exists() &&
                           !saved_keys::LevelIndex().Exists();
  // A build list without the training scene falls through to the saved level even on a first
  // launch.
  if (firstLaunch && content.FindScene(PlayerTraining::kTrainingScene) != nullptr)
    return PlayerTraining::kTrainingScene;
  return SavedLevelScene(content);
}

void ChooseLevel::Register(engine::TypeRegistry& r) {
  r.Register<ChooseLevel>(kTypeName)
      .Field("levels", &ChooseLevel::levels)
      .Field("totalLevels", &ChooseLevel::totalLevels)
      .Field("currentLevelIndex", &ChooseLevel::currentLevelIndex)
      .Field("levelNameText", &ChooseLevel::levelNameText)
      .Field("levelImage", &ChooseLevel::levelImage)
      .Field("levelButtonText", &ChooseLevel::levelButtonText)
      .Field("unlockCost", &ChooseLevel::unlockCost)
      .Field("levelNumberText", &ChooseLevel::levelNumberText)
      .Field("lockedMark", &ChooseLevel::lockedMark)
      .Operation("NextLevel", &ChooseLevel::NextLevel)
      .Operation("PreviousLevel", &ChooseLevel::PreviousLevel)
      .Operation("SelectLevel", &ChooseLevel::SelectLevel)
      .Operation("ShowLevel", &ChooseLevel::ShowLevel)
      .Operation("UpdateLevelButton", &ChooseLevel::UpdateLevelButton)
      .Operation("LoadLevel", &ChooseLevel::LoadLevel);
}

}  // namespace game
