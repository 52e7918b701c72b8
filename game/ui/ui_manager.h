#pragma once
// UIManager: the one screen controller of a level scene. The main menu is an overlay on the level: the play
// button hands over to the match (the menu panels slide off the four screen edges, the kill counter slides
// in), the counter pulses on every kill, the coin labels show the balance, and when the match is decided the
// end panel opens with the award already paid and the reward wheel on it. A new match is a fresh scene load
// (RestartLevel).

#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"
#include "engine/scene/asset_ref.h"
#include "engine/sequence/sequence.h"
#include "engine/tween/easing.h"
#include "game/match/match_screens.h"
#include "game/ui/end_panel_rewards.h"

namespace engine {
class Image;
class RectTransform;
class RichTextLabel;
class SceneObject;
class Sprite;
class TextLabel;
class TypeRegistry;
}  // namespace engine

namespace game {

class SoundManager;

class UIManager : public MatchScreens {
 public:
  static constexpr const char* kTypeName = "UIManager";
  static constexpr float kSlideDuration = 0.8f;          ///< s, panels out and the counter in
  static constexpr float kPanelOffScreen = 500;          ///< canvas units, absolute target of the slide-out
  static constexpr float kCounterInGameY = -120;         ///< canvas units, where the counter settles
  static constexpr float kPulseGrowth = 0.2f;            ///< added to every axis of the counter's rest scale
  static constexpr float kPulseDuration = 0.25f;         ///< s, each half of the pulse
  static constexpr float kEndPanelGrowDuration = 0.45f;  ///< s
  static constexpr float kLoseScreenDelay = 4;           ///< s from the player's death to the end panel
  static constexpr float kDeclineDelay = 4;              ///< s from the end panel to the decline control

  // ---- menu-to-match transition and HUD ------------------------------------------------------------------
  float startTransitiontime = 0;  ///< s, handed to the match controller
  engine::Easing ease;            ///< the panels' slide-out and the counter's slide-in
  std::vector<engine::Ref<engine::RectTransform>> LeftPanels;    ///< leave to x = -500
  std::vector<engine::Ref<engine::RectTransform>> RightPanels;   ///< leave to x = +500
  std::vector<engine::Ref<engine::RectTransform>> TopPanels;     ///< leave to y = +500
  std::vector<engine::Ref<engine::RectTransform>> BottomPanels;  ///< leave to y = -500
  /// The first live one wins.
  static engine::Ref<UIManager> instance;
  engine::Ref<engine::RectTransform> DeathCounter;  ///< the kill counter element
  engine::Ref<engine::RichTextLabel> scoreText;     ///< the kill counter's text
  engine::Vec3 startScoreScale{0};  ///< the counter's scale on the first frame; pulse rest size
  std::vector<engine::Ref<engine::TextLabel>> AllCoinsText;  ///< every label that shows the coin balance
  bool started = false;                                      ///< the menu has handed over to the match
  engine::Ref<SoundManager> soundManager;                    ///< taken on the first frame

  // ---- end-of-match screens ------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> EndPanel;  ///< shared by win and loss; grows to full size when it opens
  engine::Ref<RewardWheel> adWheel;           ///< the reward wheel on the end panel
  int PlayerWonCoin = 0;                      ///< coins awarded for a won match
  int PlayerLoseCoin = 0;                     ///< coins awarded for a lost match
  engine::Ref<engine::SceneObject> Nothanks;  ///< the decline control, shown late in the end screen

  // ---- how the end of a match reads ----------------------------------------------------------------------
  static constexpr float kCoinCountSeconds =
      0.8f;                                 ///< s a rise of the balance takes to count up on the labels
  engine::Ref<engine::TextLabel> EndTitle;  ///< the end panel's title; may be empty
  engine::Color victoryColor{1.0f, 0.82f, 0.25f, 1};  ///< the title after a win
  engine::Color defeatColor{0.91f, 0.3f, 0.24f, 1};   ///< the title after a loss, and the kill counter's mark

  // ---- menus and settings --------------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> SkinsMenu;      ///< the character and skin menu
  engine::Ref<engine::SceneObject> MainMenu;       ///< the main menu
  engine::Ref<engine::SceneObject> SettingsPanel;  ///< the settings panel, hidden at scene start
  bool settingOpen = false;                        ///< the settings panel is open
  bool soundOff = false;                  ///< sound effects muted: from "SoundOff" on the first frame
  bool bgMusicOff = false;                ///< music muted: from "BgMusicOff" on the first frame
  engine::Ref<engine::Image> SoundImage;  ///< the sound switch's icon; may be empty
  engine::Ref<engine::Image> BgImage;     ///< the music switch's icon; may be empty
  engine::AssetRef<engine::Sprite> SoundOnSprite;
  engine::AssetRef<engine::Sprite> SoundOffSprite;
  engine::AssetRef<engine::Sprite> BgMusicOnSprite;
  engine::AssetRef<engine::Sprite> BgMusicOffSprite;
  engine::Ref<engine::SceneObject> levelWindow;  ///< the level-selection window

  void OnCreate() override;
  void OnFirstFrame() override;

  /// The play button: hands over to the match once; a second tap does nothing, not even a click.
  void StartGame();
  /// 0.8 s after the tap: hides what the menu showed and slides the kill counter in.
  engine::Sequence ShowInGameUI();

  // The match controller's calls (MatchScreens); tests watch them through a subclass.
  void SetDeathText(int killedNumber, int total) override;
  void EnemyDied(int killedNumber, int total) override;
  void PlayerWon() override;
  void PlayerLose() override;

  /// Brings every coin label to the stored balance: a rise counts up over kCoinCountSeconds with the coin
  /// sound, so the player sees coins arrive; a fall (a purchase) and the first write show at once.
  void SetCoinsText();
  engine::Sequence CountCoinsUp(int from, int to);
  /// The end panel's title for the outcome: "VICTORY" or "DEFEAT", in its colour.
  void ShowOutcome(bool won);
  /// The balance the coin labels show now (mid-count during a count-up); -1 before the first write.
  [[nodiscard]] int ShownCoins() const { return shownCoins_; }

  engine::Sequence PlayerWonCanvas();
  engine::Sequence PlayerLoseCanvas();
  /// Click, then a fresh load of the active scene by its build index.
  void RestartLevel();

  /// The menu's video-for-coins button: asks the scene's rewarded-video component for a video that pays 10.
  void ShowRewardedAds();

  /// The character button of the main menu: click, then the character screen instead of the main menu. The
  /// way back is the character screen's own confirm (PlayerSkin::Unlock).
  void OpenSkinsShop();

  /// Reads both switches from the store (only a stored 1 mutes).
  void LoadSettings();
  /// Shows the sound switch's icon for the current state; nothing without an icon.
  void UpdateSoundIcon();
  /// Shows the music switch's icon for the current state; nothing without an icon.
  void UpdateBgMusicIcon();
  /// The settings button: click, then opens the panel if it was closed and closes it otherwise.
  void SettingButtonPressed();
  /// The sound switch: flips, saves and flushes the setting, shows its icon, applies it to the effects, and
  /// clicks at the new volume (so turning sound off is silent and turning it on is heard).
  void ToggleSound();
  /// The music switch: the same for the music, which follows only its own setting.
  void ToggleBgMusic();
  /// Click, then shows (true) or hides (false) the level-selection window, which re-reads the saved level.
  void EnableLevelsWindow(bool enable);
  /// The menu's training button: click, then the training level, by its name in the build list (an error
  /// and nothing loaded when the build has none).
  void OpenTraining();

  /// The kill counter's text as shown ("3/5"); empty without a counter label.
  [[nodiscard]] std::string CounterText() const;

  static void Register(engine::TypeRegistry& r);

 private:
  /// The sound singleton, taken now if the first frame has not taken it yet.
  SoundManager& Sounds();
  void WriteCounter(int killedNumber, int total);
  /// Slides every panel of `panels` to the absolute coordinate `target` on one axis, then hides it.
  void SlideOut(const std::vector<engine::Ref<engine::RectTransform>>& panels, bool horizontal, float target);
  /// The end panel with `award` paid into the balance, growing to full size.
  void OpenEndPanel(int award);
  void WriteCoins(int coins);

  int shownCoins_ = -1;               ///< what the coin labels show
  engine::SequenceHandle coinCount_;  ///< the count-up running, if any
  bool lost_ = false;                 ///< the player died: the counter is marked and counts no later kill
};

}  // namespace game
