#pragma once
// PlayerSkin: the character screen of the menu. The selectable characters are complete player characters
// standing on the same spot of the level; exactly one is active, and the active one is the one that plays, so
// choosing a character is activating its object. The arrows slide the shown character out along world x and
// the next one in; the five skin buttons pick one of the shown character's five skin variants (its first five
// children) and show its colours; the buy/use button buys the shown character for kCharacterPrice coins or,
// when it is owned, takes it into use, closes the screen and tells the power panel.
//
// PlayerSkinsColor sits on every character and holds the colours its skin buttons show.
//
// Stored values are checked before they index anything: a character number or skin number outside the scene's
// lists falls back to the first with a warning, so a damaged store never leaves the level without a player.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"

namespace engine {
class Image;
class Joystick;
class RichTextLabel;
class SceneObject;
class TypeRegistry;
}  // namespace engine

namespace game {

class PowerProgression;
class SoundManager;

class PlayerSkinsColor : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PlayerSkinsColor";
  static constexpr int kSkinCount = 5;

  /// Entry i is the colour of skin i of this character, shown on skin button i.
  std::vector<engine::Color32> Skins = std::vector<engine::Color32>(kSkinCount, engine::Color32{0, 0, 0, 0});

  static void Register(engine::TypeRegistry& r);
};

class PlayerSkin : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PlayerSkin";
  static constexpr int kCharacterPrice = 500;     ///< coins, the same for every character
  static constexpr int kSkinCount = 5;            ///< the first children of a character are its skins
  static constexpr float kSlideDistance = 10;     ///< m along world x from the display spot
  static constexpr float kSlideDuration = 0.25f;  ///< s, linear
  static constexpr const char* kUseText = "Use";
  static constexpr const char* kBuyText = "Buy 500<sprite=0>";

  /// The selectable characters in display order; the position is the character number in the saved keys.
  std::vector<engine::Ref<engine::SceneObject>> AllSkins;
  int totalSkins = 0;        ///< length of AllSkins, taken on the first frame
  int currentSkinIndex = 0;  ///< the character shown; after Unlock also the one in use
  float currentPosX = 0;     ///< m, world x of the display spot: the first character's x on the first frame
  float RightPosX = 0;       ///< m, currentPosX + 10
  float LeftPosX = 0;        ///< m, currentPosX - 10
  engine::Ref<engine::SceneObject> Aimer;                 ///< the player's aim marker (tagged "Aimer")
  engine::Ref<engine::Joystick> joystick;                 ///< the movement joystick
  engine::Ref<engine::SceneObject> SkinMenu;              ///< the character-and-skin menu panel
  engine::Ref<engine::SceneObject> MainMenu;              ///< the main menu panel
  std::vector<engine::Ref<engine::Image>> AllSkinsColor;  ///< one image per skin button, in button order
  std::vector<engine::Ref<engine::SceneObject>> AllSelcteables;  ///< one selection marker per skin button
  engine::Ref<SoundManager> soundManager;               ///< the sound singleton, taken on the first frame
  engine::Ref<PowerProgression> powerProgression;       ///< the power panel, found at creation
  engine::Ref<engine::RichTextLabel> unlockButtonText;  ///< label of the buy/use button

  void OnCreate() override;
  void OnFirstFrame() override;

  /// The next arrow: the shown character leaves to the right and the next one comes in from the left; the
  /// last wraps to the first.
  void NextCharacter();
  /// The previous arrow: the mirror image; the first wraps to the last.
  void PreviousCharcter();
  /// Shows character `Index` at once: the others off, its stored skin on, the buttons updated.
  void ShowCharacter(int Index);
  /// The animated switch from `lastIndex` to `currentIndex` (already stored in currentSkinIndex).
  void ShowCharacter(int currentIndex, int lastIndex, bool nextCharacter);
  /// A skin button, numbered 1 to 5: stores the choice for the shown character, owned or not, and shows it.
  void SetCharacterSkinIndex(int _skinNumber);
  /// The buy/use button: takes an owned character into use; otherwise buys it if the coins suffice (the
  /// label then reads "Use", and a further press takes it into use).
  void UnlockCharacter();
  /// Closes the screen with the shown character in use and hands it to the power panel. Asks nothing about
  /// ownership: UnlockCharacter is the guarded entry.
  void Unlock();
  /// The screen's close button (and a back key): leaves without choosing. The character in use comes back,
  /// whichever one was being browsed, so the one shown on the main menu is always the one that plays.
  void CloseSkinMenu();

  /// Whether a character slide is running.
  [[nodiscard]] bool Sliding() const { return slide_.has_value(); }

  static void Register(engine::TypeRegistry& r);

 private:
  [[nodiscard]] bool IsSkinUnlocked(int index) const;
  /// Pays `amount` from the balance if it suffices; true when paid. `skinIndex` is not used.
  bool PurchaseSkin(int skinIndex, int amount);
  void UpdateUnlockButton();
  /// Applies the stored skin of the shown character and tints the skin buttons with its colours.
  void UnlockDifferentSkinsForCharacter();

  /// The character at `index`, or nullptr with an error when the index or the reference is not usable.
  [[nodiscard]] engine::SceneObject* Character(int index, const char* what) const;
  void Click();

  // A running slide. Both characters are held still while they slide, so the one leaving over the edge of
  // the level does not fall and the one arriving does not land inside the floor; a press during a slide
  // first brings it to its end.
  struct Slide {
    int outgoing = 0;
    int incoming = 0;
    float outgoingTarget = 0;  ///< m, world x where the leaving character ends
    std::uint64_t outgoingTween = 0;
    std::uint64_t incomingTween = 0;
    bool outgoingGravity = true;
    bool incomingGravity = true;
  };
  std::optional<Slide> slide_;
  void FinishSlide();
  void EndOutgoing();
  void EndIncoming();
};

}  // namespace game
