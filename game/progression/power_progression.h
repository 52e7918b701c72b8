#pragma once
// PowerProgression: the power panel of the main menu. Every character has its own power level, 1 to maxLevel,
// bought one step at a time with coins; the level's power is the damage every enemy takes each time it is
// knocked back. The panel shows the level of the character in use as a filled bar with a coloured picture and
// a "Level N" label, sells the next level, stores level and power side by side per character, and hands the
// stored power to the player controller of the character in use.
//
// The power is read from its own key, never recomputed from the level, so a change of the power table in the
// scene does not change what a player has already bought.

#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/scene/asset_ref.h"

namespace engine {
class Image;
class RichTextLabel;
class Sprite;
class TextLabel;
class TypeRegistry;
}  // namespace engine

namespace game {

class PowerProgression : public engine::Component {
 public:
  static constexpr const char* kTypeName = "PowerProgression";
  static constexpr const char* kMaxText = "MAX";

  int UpgradeCost = 0;                       ///< coins paid for one level
  engine::Ref<engine::Image> progressBar;    ///< the level bar, a filled image: fill = level / maxLevel
  engine::Ref<engine::TextLabel> levelText;  ///< "Level N"
  int maxLevel = 5;                          ///< highest level
  /// Power per level: entry L - 1 is the power at level L. Needs at least maxLevel entries.
  std::vector<int> powerProgression{20, 25, 30, 35, 40};
  int currentPlayerIndex = 0;               ///< the character whose level is shown and sold ("PlayerIndex")
  engine::AssetRef<engine::Sprite> Yellow;  ///< bar picture for levels 1 and 2
  engine::AssetRef<engine::Sprite> Orange;  ///< bar picture for levels 3 and 4
  engine::AssetRef<engine::Sprite> red;     ///< bar picture for level 5 and above
  /// Optional: the upgrade button's price, "200<sprite=0>", which reads "MAX" once nothing is left to buy.
  engine::Ref<engine::RichTextLabel> upgradePriceText;

  void OnFirstFrame() override;

  /// The upgrade button: at the top level only a click; with too few coins nothing at all; otherwise the
  /// click, the price taken and the next level's power stored. The coin labels are left showing the old
  /// balance until something else refreshes them.
  void IncreasePower();
  /// Re-reads the character in use, shows its level and hands its power to the active player controller.
  void UpdateUI();

  /// The starting power: the table's first entry.
  [[nodiscard]] int FirstPower() const;

  static void Register(engine::TypeRegistry& r);
};

}  // namespace game
