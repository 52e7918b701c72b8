/*
 * Turns keys, focus loss and the pause panel's buttons into changes of the world's time scale.
 * OnFrame polls the input and passes it to Pause, Back, Resume or the Play button. Pause is the
 * one place that sets paused_ and saves the old scale, and Unpause the one that puts it back, so
 * Resume, Restart and OnDestroy all go through it. Where a UIManager exists, it handles restarting
 * and the switches; otherwise the active scene and the stored settings are used directly.
 */
#include "game/ui/pause_menu.h"

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/audio/sound_manager.h"
#include "game/audio/sound_settings.h"
#include "game/base/saved_keys.h"
#include "game/match/game_manager.h"
#include "game/training/player_training.h"
#include "game/ui/ui_manager.h"

namespace game {
namespace {

void Click() {
  if (SoundManager* sounds = SoundManager::soundManager.Get()) sounds->PlayButtonSound();
}

}  // namespace

// A GameManager, when there is one, decides alone; the training is looked for only without one.
bool PauseMenu::PlayRunning() const {
  if (const GameManager* gm = GameManager::instance.Get()) return gm->Started && !gm->gameOver;
  const PlayerTraining* training = GetWorld().FindComponent<PlayerTraining>();
  return training != nullptr && !training->Completed();
}

void PauseMenu::OnFrame() {
  engine::InputSystem& input = engine::InputSystem::Of(GetWorld());
  // Regaining focus does not resume: the player has to do that.
  if (input.FocusLost() && !paused_ && PlayRunning()) Pause();
  if (input.WasKeyPressed(engine::Key::Escape) || input.WasKeyPressed(engine::Key::Back)) Back();
  if (input.WasKeyPressed(engine::Key::Return) || input.WasKeyPressed(engine::Key::Space)) {
    if (paused_) {
      Resume();
    } else if (engine::Button* play = playButton.Get();
               play != nullptr && play->Object().ActiveInHierarchy()) {
      // Only on the bare menu: with a panel over it, the key is not meant for Play.
      bool covered = false;
      for (const engine::Ref<engine::Button>& close : backButtons)
        covered = covered || (close.Exists() && close->Object().ActiveInHierarchy());
      if (!covered) play->Click();
    }
  }
}

void PauseMenu::OnDestroy() {
  if (paused_) Unpause();
}

// One press has one effect: resume, else press the first close button showing, else pause.
void PauseMenu::Back() {
  if (paused_) {
    Resume();
    return;
  }
  for (const engine::Ref<engine::Button>& close : backButtons) {
    engine::Button* button = close.Get();
    if (button != nullptr && button->Object().ActiveInHierarchy()) {
      button->Click();
      return;
    }
  }
  if (PlayRunning()) Pause();
}

void PauseMenu::Pause() {
  // A second pause would save 0 as the scale to return to, and Resume would then leave time
  // stopped.
  if (paused_ || !PlayRunning()) return;
  paused_ = true;
  scaleBefore_ = GetWorld().TimeScale();
  GetWorld().SetTimeScale(0);
  if (engine::SceneObject* panel = pausePanel.Get()) panel->SetActive(true);
  ShowIcons();
  Click();
}

void PauseMenu::Resume() {
  if (!paused_) return;
  Click();
  Unpause();
}

void PauseMenu::Unpause() {
  paused_ = false;
  GetWorld().SetTimeScale(scaleBefore_);
  if (engine::SceneObject* panel = pausePanel.Get()) panel->SetActive(false);
}

void PauseMenu::Restart() {
  // Done before either way of restarting, so the scale is restored by then and OnDestroy finds
  // nothing left to undo.
  if (paused_) Unpause();
  if (UIManager* ui = UIManager::instance.Get()) {
    ui->RestartLevel();
    return;
  }
  Click();
  engine::World& world = GetWorld();
  world.LoadScene(world.ActiveSceneBuildIndex());
}

// Stored before the click, as the settings panel does, so the click sounds at the new volume.
void PauseMenu::ToggleSound() {
  if (UIManager* ui = UIManager::instance.Get()) {
    ui->ToggleSound();
  } else {
    // A stored 1 means off, so 1 switches the sound on and any other value switches it off.
    SetSoundOff(saved_keys::SoundOff().Read() != 1);
    Click();
  }
  ShowIcons();
}

void PauseMenu::ToggleBgMusic() {
  if (UIManager* ui = UIManager::instance.Get()) {
    ui->ToggleBgMusic();
  } else {
    SetBgMusicOff(saved_keys::BgMusicOff().Read() != 1);
    Click();
  }
  ShowIcons();
}

// Reads the settings afresh, so both toggles call it after their change; an empty icon is skipped.
void PauseMenu::ShowIcons() {
  // The store is what every switch writes through to, the settings panel's included.
  if (engine::Image* icon = soundIcon.Get())
    icon->SetSprite(saved_keys::SoundOff().Read() == 1 ? soundOffSprite : soundOnSprite);
  if (engine::Image* icon = musicIcon.Get())
    icon->SetSprite(saved_keys::BgMusicOff().Read() == 1 ? musicOffSprite : musicOnSprite);
}

void PauseMenu::Register(engine::TypeRegistry& r) {
  r.Register<PauseMenu>(kTypeName)
      .Field("pausePanel", &PauseMenu::pausePanel)
      .Field("backButtons", &PauseMenu::backButtons)
      .Field("playButton", &PauseMenu::playButton)
      .Field("soundIcon", &PauseMenu::soundIcon)
      .Field("musicIcon", &PauseMenu::musicIcon)
      .Field("soundOnSprite", &PauseMenu::soundOnSprite)
      .Field("soundOffSprite", &PauseMenu::soundOffSprite)
      .Field("musicOnSprite", &PauseMenu::musicOnSprite)
      .Field("musicOffSprite", &PauseMenu::musicOffSprite)
      .Operation("Pause", &PauseMenu::Pause)
      .Operation("Resume", &PauseMenu::Resume)
      .Operation("Restart", &PauseMenu::Restart)
      .Operation("ToggleSound", &PauseMenu::ToggleSound)
      .Operation("ToggleBgMusic", &PauseMenu::ToggleBgMusic);
}

}  // namespace game
