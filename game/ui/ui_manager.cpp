#include "game/ui/ui_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/base/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/scene/content.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "game/audio/sound_manager.h"
#include "game/audio/sound_settings.h"
#include "game/base/saved_keys.h"
#include "game/match/game_manager.h"
#include "game/training/player_training.h"

namespace game {

engine::Ref<UIManager> UIManager::instance;

void UIManager::OnCreate() {
  if (!instance.Exists()) instance = this;
}

void UIManager::OnFirstFrame() {
  soundManager = SoundManager::soundManager;
  startScoreScale = DeathCounter->GetTransform().LocalScale();
  SetCoinsText();
  LoadSettings();
  UpdateSoundIcon();
  UpdateBgMusicIcon();
}

// ---- menu-to-match transition and HUD ---------------------------------------------------------------------

void UIManager::StartGame() {
  if (started) return;  // a second tap: not even a click
  started = true;
  Sounds().PlayButtonSound();
  GameManager::instance->StartGame(startTransitiontime);
  StartSequence(ShowInGameUI(), "ShowInGameUI");
  // Absolute targets: a panel lands at ±500 wherever it stood. All start now and run side by side.
  SlideOut(LeftPanels, true, -kPanelOffScreen);
  SlideOut(RightPanels, true, kPanelOffScreen);
  SlideOut(TopPanels, false, kPanelOffScreen);
  SlideOut(BottomPanels, false, -kPanelOffScreen);
}

void UIManager::SlideOut(const std::vector<engine::Ref<engine::RectTransform>>& panels, bool horizontal,
                         float target) {
  engine::TweenSystem& tweens = engine::TweenSystem::Of(GetWorld());
  for (const engine::Ref<engine::RectTransform>& panel : panels) {
    engine::RectTransform& rect = *panel;
    // The other axis is left alone, so it keeps whatever value it has.
    engine::TweenHandle tween = horizontal ? tweens.AnchorPosX(rect, target, kSlideDuration)
                                           : tweens.AnchorPosY(rect, target, kSlideDuration);
    const engine::Ref<engine::SceneObject> object = &rect.Object();
    tween.SetEase(ease).OnComplete(*this, [object] { object->SetActive(false); });
  }
}

engine::Sequence UIManager::ShowInGameUI() {
  co_await engine::Seconds{kSlideDuration};
  engine::Require(GetTransform().Child(0), "first child of the UIManager's object").Owner().SetActive(false);
  engine::TweenSystem::Of(GetWorld())
      .AnchorPosY(*DeathCounter, kCounterInGameY, kSlideDuration)
      .SetEase(ease);
}

void UIManager::WriteCounter(int killedNumber, int total) {
  scoreText->SetText(std::to_string(killedNumber) + "/" + std::to_string(total));
}

void UIManager::SetDeathText(int killedNumber, int total) { WriteCounter(killedNumber, total); }

void UIManager::EnemyDied(int killedNumber, int total) {
  if (lost_) return;  // enemies falling after the player's death are no win: the counter stays as it was
  WriteCounter(killedNumber, total);
  // Both halves aim at absolute scales, so a kill during a pulse grows from where the counter is, and the
  // last shrink to finish leaves it at its rest scale.
  engine::SceneObject& counter = DeathCounter->Object();
  const engine::Ref<engine::SceneObject> counterRef = &counter;
  engine::TweenSystem::Of(GetWorld())
      .LocalScale(counter, startScoreScale + kPulseGrowth, kPulseDuration)
      .SetEase(engine::Ease::OutElastic)
      .OnComplete(*this, [this, counterRef] {
        engine::TweenSystem::Of(GetWorld())
            .LocalScale(*counterRef, startScoreScale, kPulseDuration)
            .SetEase(engine::Ease::OutElastic);
      });
}

void UIManager::SetCoinsText() {
  const int balance = saved_keys::Coins().Read();
  if (!coinCount_.IsNone()) {
    StopSequence(coinCount_);
    coinCount_ = {};
  }
  if (shownCoins_ < 0 || balance <= shownCoins_ || !Object().ActiveInHierarchy()) {
    WriteCoins(balance);
    return;
  }
  coinCount_ = StartSequence(CountCoinsUp(shownCoins_, balance), "CountCoinsUp");
}

engine::Sequence UIManager::CountCoinsUp(int from, int to) {
  Sounds().PlayCoinSound();
  double elapsed = 0;
  while (elapsed < kCoinCountSeconds) {
    co_await engine::NextFrame{};
    elapsed += GetWorld().DeltaTime();
    const double u = std::min(elapsed / kCoinCountSeconds, 1.0);
    WriteCoins(from + static_cast<int>(std::lround(u * (static_cast<double>(to) - from))));
  }
  WriteCoins(to);
  coinCount_ = {};
}

void UIManager::WriteCoins(int coins) {
  shownCoins_ = coins;
  for (const engine::Ref<engine::TextLabel>& label : AllCoinsText) label->SetText(std::to_string(coins));
}

void UIManager::ShowOutcome(bool won) {
  engine::TextLabel* title = EndTitle.Get();
  if (title == nullptr) return;
  title->SetText(won ? "VICTORY" : "DEFEAT");
  title->color = won ? victoryColor : defeatColor;
}

std::string UIManager::CounterText() const {
  const engine::RichTextLabel* label = scoreText.Get();
  return label != nullptr ? label->Text() : std::string();
}

// ---- end-of-match screens ---------------------------------------------------------------------------------

void UIManager::PlayerWon() { StartSequence(PlayerWonCanvas(), "PlayerWonCanvas"); }

void UIManager::PlayerLose() {
  // Kills after the death would make the counter read as a win: mark it in the loss colour and freeze it.
  lost_ = true;
  if (engine::RichTextLabel* counter = scoreText.Get()) counter->color = defeatColor;
  StartSequence(PlayerLoseCanvas(), "PlayerLoseCanvas");
}

void UIManager::OpenEndPanel(int award) {
  DeathCounter->Object().SetActive(false);
  adWheel->SetCoinsAmt(award);  // paid into the balance now, before the player touches anything
  EndPanel->SetActive(true);
  engine::TweenSystem::Of(GetWorld()).LocalScale(*EndPanel, engine::Vec3(1), kEndPanelGrowDuration);
}

engine::Sequence UIManager::PlayerWonCanvas() {
  ShowOutcome(true);
  OpenEndPanel(PlayerWonCoin);
  // The failed clip on a win as well: the victory sequence has already played the level-clear one.
  soundManager->PlayLevelFailed();
  SetCoinsText();
  co_await engine::Seconds{kDeclineDelay};
  Nothanks->SetActive(true);
}

engine::Sequence UIManager::PlayerLoseCanvas() {
  co_await engine::Seconds{kLoseScreenDelay};
  ShowOutcome(false);
  OpenEndPanel(PlayerLoseCoin);
  SetCoinsText();  // no end-screen sound after a loss
  co_await engine::Seconds{kDeclineDelay};
  Nothanks->SetActive(true);
}

void UIManager::RestartLevel() {
  soundManager->PlayButtonSound();
  engine::World& world = GetWorld();
  world.LoadScene(world.ActiveSceneBuildIndex());
}

// ---- menu handlers ----------------------------------------------------------------------------------------

void UIManager::ShowRewardedAds() {
  soundManager->PlayButtonSound();
  engine::Require(GetWorld().FindComponent<CoinsVideo>(), "RewardedAds in the scene").ShowCoinsVideo();
}

void UIManager::OpenSkinsShop() {
  Sounds().PlayButtonSound();
  SkinsMenu->SetActive(true);
  MainMenu->SetActive(false);
}

void UIManager::LoadSettings() {
  soundOff = saved_keys::SoundOff().Read() == 1;
  bgMusicOff = saved_keys::BgMusicOff().Read() == 1;
}

void UIManager::UpdateSoundIcon() {
  if (engine::Image* image = SoundImage.Get()) image->SetSprite(soundOff ? SoundOffSprite : SoundOnSprite);
}

void UIManager::UpdateBgMusicIcon() {
  if (engine::Image* image = BgImage.Get()) image->SetSprite(bgMusicOff ? BgMusicOffSprite : BgMusicOnSprite);
}

SoundManager& UIManager::Sounds() {
  // A tap in the scene's very first frame (a scripted run) is dispatched before the first-frame hooks: take
  // the singleton here too, or the click would stop the handler for good.
  if (!soundManager.Exists()) soundManager = SoundManager::soundManager;
  return *soundManager;
}

void UIManager::SettingButtonPressed() {
  Sounds().PlayButtonSound();
  settingOpen = !settingOpen;
  SettingsPanel->SetActive(settingOpen);
}

// The order matters: the setting is stored and applied before the click, so the click sounds at the new
// volume.
void UIManager::ToggleSound() {
  soundOff = !soundOff;
  SetSoundOff(soundOff);
  UpdateSoundIcon();
  Sounds().PlayButtonSound();
}

void UIManager::ToggleBgMusic() {
  bgMusicOff = !bgMusicOff;
  SetBgMusicOff(bgMusicOff);
  UpdateBgMusicIcon();
  Sounds().PlayButtonSound();
}

void UIManager::EnableLevelsWindow(bool enable) {
  Sounds().PlayButtonSound();
  levelWindow->SetActive(enable);
}

void UIManager::OpenTraining() {
  Sounds().PlayButtonSound();
  engine::World& world = GetWorld();
  if (world.GetContent().FindScene(PlayerTraining::kTrainingScene) == nullptr) {
    engine::LogError("UIManager: no scene \"", PlayerTraining::kTrainingScene,
                     "\" in the build list; the training cannot open");
    return;
  }
  world.LoadScene(PlayerTraining::kTrainingScene);
}

void UIManager::Register(engine::TypeRegistry& r) {
  r.Register<UIManager>(kTypeName)
      .Field("startTransitiontime", &UIManager::startTransitiontime)
      .Field("ease", &UIManager::ease)
      .Field("LeftPanels", &UIManager::LeftPanels)
      .Field("RightPanels", &UIManager::RightPanels)
      .Field("TopPanels", &UIManager::TopPanels)
      .Field("BottomPanels", &UIManager::BottomPanels)
      .Field("DeathCounter", &UIManager::DeathCounter)
      .Field("scoreText", &UIManager::scoreText)
      .Field("AllCoinsText", &UIManager::AllCoinsText)
      // Taken on the first frame; registered so a missing one is named in the log.
      .Field("soundManager", &UIManager::soundManager)
      .Field("EndPanel", &UIManager::EndPanel)
      .Field("adWheel", &UIManager::adWheel)
      .Field("PlayerWonCoin", &UIManager::PlayerWonCoin)
      .Field("PlayerLoseCoin", &UIManager::PlayerLoseCoin)
      .Field("Nothanks", &UIManager::Nothanks)
      .Field("EndTitle", &UIManager::EndTitle)
      .Field("victoryColor", &UIManager::victoryColor)
      .Field("defeatColor", &UIManager::defeatColor)
      .Field("SkinsMenu", &UIManager::SkinsMenu)
      .Field("MainMenu", &UIManager::MainMenu)
      .Field("SettingsPanel", &UIManager::SettingsPanel)
      .Field("SoundImage", &UIManager::SoundImage)
      .Field("BgImage", &UIManager::BgImage)
      .Field("SoundOnSprite", &UIManager::SoundOnSprite)
      .Field("SoundOffSprite", &UIManager::SoundOffSprite)
      .Field("BgMusicOnSprite", &UIManager::BgMusicOnSprite)
      .Field("BgMusicOffSprite", &UIManager::BgMusicOffSprite)
      .Field("levelWindow", &UIManager::levelWindow)
      .Operation("StartGame", &UIManager::StartGame)
      .Operation("ShowInGameUI", &UIManager::ShowInGameUI)
      .Operation("SetCoinsText", &UIManager::SetCoinsText)
      .Operation("ShowOutcome", &UIManager::ShowOutcome)
      .Operation("PlayerWon", &UIManager::PlayerWon)
      .Operation("PlayerLose", &UIManager::PlayerLose)
      .Operation("PlayerWonCanvas", &UIManager::PlayerWonCanvas)
      .Operation("PlayerLoseCanvas", &UIManager::PlayerLoseCanvas)
      .Operation("RestartLevel", &UIManager::RestartLevel)
      .Operation("ShowRewardedAds", &UIManager::ShowRewardedAds)
      .Operation("OpenSkinsShop", &UIManager::OpenSkinsShop)
      .Operation("LoadSettings", &UIManager::LoadSettings)
      .Operation("UpdateSoundIcon", &UIManager::UpdateSoundIcon)
      .Operation("UpdateBgMusicIcon", &UIManager::UpdateBgMusicIcon)
      .Operation("SettingButtonPressed", &UIManager::SettingButtonPressed)
      .Operation("ToggleSound", &UIManager::ToggleSound)
      .Operation("ToggleBgMusic", &UIManager::ToggleBgMusic)
      .Operation("EnableLevelsWindow", &UIManager::EnableLevelsWindow)
      .Operation("OpenTraining", &UIManager::OpenTraining);
}

}  // namespace game
