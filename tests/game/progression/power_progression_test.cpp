/*
 * Checks the power panel on the main menu: what a level shows, what an upgrade costs and stores,
 * and which power reaches the player. Panel fills the store, loads the same kind of scene as the
 * character screen with three characters and runs a frame, so the first values are already handed
 * over when a test begins. Level and power are saved under separate keys for each character, and
 * the index of the character in use selects the pair that the panel reads.
 */
#include "game/progression/power_progression.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/prefs/preferences.h"
#include "engine/scene/content.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_driver.h"
#include "game/base/saved_keys.h"
#include "game/player/player_movement.h"
#include "game/progression/player_skin.h"
#include "tests/game/game_runner.h"
#include "tests/game/play_recorder.h"
#include "tests/game/progression/skin_scene.h"

namespace game {
namespace {

using testing::GameRunner;

struct Panel {
  explicit Panel(const std::function<void()>& prefs = {}) {
    // An empty std::function must not be called, and the keys have to be in the store before the
    // scene is loaded.
    if (prefs) prefs();
    const engine::Status loaded = run.GetWorld().LoadSceneText(testing::SkinScene(3));
    EXPECT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
    run.Frames(1);
    power = run.Get<PowerProgression>("/Canvas/MainMenu/Power");
  }
  engine::Image* Bar() { return run.Get<engine::Image>("/Canvas/MainMenu/Power/Bar"); }
  std::string Level() { return run.Get<engine::TextLabel>("/Canvas/MainMenu/Power/Level")->Text(); }
  /// The name of the bar's picture among the panel's three.
  std::string Picture() {
    // Compared by pointer with the panel's own three sprites, so the result is the name of the
    // field and does not depend on how the assets are called.
    const engine::Sprite* shown = Bar()->GetSprite();
    if (shown == nullptr) return "none";
    if (shown == power->Yellow.Get()) return "Yellow";
    if (shown == power->Orange.Get()) return "Orange";
    if (shown == power->red.Get()) return "red";
    return "other";
  }
  /// The power of the player controller in play: the one active character's.
  float PlayerPower() { return run.GetWorld().FindComponent<PlayerMovement>()->PlayerPower; }
  void Tap(const std::string& path) {
    ASSERT_TRUE(engine::UiDriver(run.GetWorld()).Tap(path)) << path;
    run.Frames(1);
  }
  void Upgrade() { Tap("/Canvas/MainMenu/Upgrade"); }

  GameRunner run;
  PowerProgression* power = nullptr;
};

TEST(PowerPanel, AFreshInstallShowsLevelOneAndHandsTheFirstPowerToThePlayer) {
  Panel p;
  EXPECT_EQ(p.Level(), "Level 1");
  EXPECT_EQ(p.Picture(), "Yellow");
  // The bar fills by a fifth per level: 1 / 5 = 0.2.
  EXPECT_FLOAT_EQ(p.Bar()->FillAmount(), 0.2f);
  EXPECT_FLOAT_EQ(p.PlayerPower(), 20) << "not the template's 3";
  EXPECT_EQ(p.run.ErrorCount(), 0) << p.run.Log().Dump();
}

// With five levels, level n gives a power of 15 + 5n and a fill of n / 5; level 4 gives 35 and
// 0.8. The picture changes at levels 3 and 5.
TEST(PowerPanel, FourUpgradesClimbTheTableAndAFifthOnlyClicks) {
  const struct {
    const char* level;
    float power;
    const char* picture;
    float fill;
  } steps[] = {
      {"Level 2", 25, "Yellow", 0.4f},
      {"Level 3", 30, "Orange", 0.6f},
      {"Level 4", 35, "Orange", 0.8f},
      {"Level 5", 40, "red", 1.0f},
  };
  Panel p([] { saved_keys::Coins().Write(1000); });
  testing::PlayRecorder sounds(p.run.GetWorld());
  // Looks the label up and reads it on each call, so the same lambda serves before and after the
  // upgrades.
  auto price = [&] { return p.run.Get<engine::RichTextLabel>("/Canvas/MainMenu/Power/Price")->Text(); };
  EXPECT_EQ(price(), "100<sprite=0>");
  // The expected balance, kept alongside the stored one: four upgrades at 100 leave 600.
  int coins = 1000;
  for (const auto& s : steps) {
    SCOPED_TRACE(s.level);
    p.Upgrade();
    coins -= 100;
    EXPECT_EQ(p.Level(), s.level);
    EXPECT_EQ(p.Picture(), s.picture);
    EXPECT_FLOAT_EQ(p.Bar()->FillAmount(), s.fill);
    EXPECT_FLOAT_EQ(p.PlayerPower(), s.power);
    // The store holds the power as an integer, whereas the player carries it as a float.
    EXPECT_EQ(saved_keys::PlayerPower(0).Read(), static_cast<int>(s.power));
    EXPECT_EQ(saved_keys::Coins().Read(), coins);
  }
  EXPECT_EQ(price(), "MAX") << "nothing left to buy";
  p.Upgrade();
  // Four purchases and the press at the top level. That last press clicks although it buys
  // nothing.
  EXPECT_EQ(sounds.Count("ButtonSound"), 5);
  EXPECT_EQ(saved_keys::Coins().Read(), coins) << "the top level costs nothing";
  EXPECT_EQ(saved_keys::PlayerLevel(0).Read(), 5);
}

TEST(PowerPanel, AnUpgradeNeedsThePriceAndLeavesTheCoinLabelsAlone) {
  const struct {
    const char* what;
    int coins;
    int cost;
    bool bought;
  } cases[] = {
      {"exactly the price", 100, 100, true},
      {"one coin short: nothing, not even a click", 99, 100, false},
      {"a price of 0 is free", 0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Panel p([&] { saved_keys::Coins().Write(c.coins); });
    // Set once the panel is already running, so the press has to use the field's current value.
    p.power->UpgradeCost = c.cost;
    testing::PlayRecorder sounds(p.run.GetWorld());
    p.Upgrade();
    EXPECT_EQ(sounds.Count("ButtonSound"), c.bought ? 1 : 0);
    EXPECT_EQ(saved_keys::Coins().Read(), c.bought ? c.coins - c.cost : c.coins);
    // The level key appears with the first purchase; until then a missing key is shown as level 1.
    EXPECT_EQ(saved_keys::PlayerLevel(0).Exists(), c.bought);
    EXPECT_EQ(p.Level(), c.bought ? "Level 2" : "Level 1");
    // Differs from buying a character, which refreshes this same label.
    EXPECT_EQ(p.run.Get<engine::TextLabel>("/Canvas/MainMenu/Coins")->Text(), std::to_string(c.coins))
        << "the labels keep the old balance";
  }
}

TEST(PowerPanel, LevelAndPowerAreReadFromTheirOwnKeys) {
  // A power that the table does not hold shows that the power is not recomputed from the level.
  const struct {
    int level;
    const char* label;
    const char* picture;  ///< the bar of this scene starts without one
    float fill;
  } cases[] = {
      {3, "Level 3", "Orange", 0.6f},
      {7, "Level 7", "red", 1.0f},   // beyond the top: the bar stays full
      {0, "Level 0", "none", 0.0f},  // the picture is left as it was
      {-2, "Level -2", "none", 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    Panel p([&] {
      saved_keys::PlayerLevel(0).Write(c.level);
      // The table would give 30 for level 3, so a 77 on the player can only come from the power
      // key.
      saved_keys::PlayerPower(0).Write(77);
    });
    EXPECT_EQ(p.Level(), c.label);
    EXPECT_EQ(p.Picture(), c.picture);
    // The fill is held between 0 and 1: level 7 would give 1.4, and level -2 would give -0.4.
    EXPECT_FLOAT_EQ(p.Bar()->FillAmount(), c.fill);
    EXPECT_FLOAT_EQ(p.PlayerPower(), 77);
  }
}

// The table has no power for such a level. The upgrade must find that out before it takes the
// coins, or the player would pay for nothing.
TEST(PowerPanel, ADamagedLevelBuysNothing) {
  Panel p([] {
    saved_keys::Coins().Write(1000);
    saved_keys::PlayerLevel(0).Write(-4);
  });
  p.Upgrade();
  EXPECT_EQ(saved_keys::Coins().Read(), 1000);
  EXPECT_EQ(saved_keys::PlayerLevel(0).Read(), -4);
  EXPECT_TRUE(p.run.Log().Contains(engine::LogLevel::Error, "no power for level"));
}

TEST(PowerPanel, LevelsArePerCharacterAndFollowTheCharacterInUse) {
  Panel p([] {
    saved_keys::Coins().Write(5000);
    // Owned in advance, so that the Unlock button below means Use and takes no coins.
    saved_keys::SkinUnlocked(1).Write(1);
  });
  p.Upgrade();
  p.Upgrade();  // character 0 at level 3, power 30
  ASSERT_EQ(p.Level(), "Level 3");
  p.Tap("/Canvas/MainMenu/Characters");
  p.Tap("/Canvas/SkinMenu/Next");
  p.Tap("/Canvas/SkinMenu/Unlock");  // owned: Use, in the middle of the slide
  EXPECT_EQ(saved_keys::PlayerIndex().Read(), 1);
  EXPECT_EQ(p.run.Find("/C0")->ActiveSelf(), false) << "the slide ended with the choice";
  EXPECT_EQ(p.Level(), "Level 1");
  EXPECT_FLOAT_EQ(p.PlayerPower(), 20);
  // Read from character 1 by its path, since PlayerPower() takes whichever controller it finds in
  // play.
  EXPECT_FLOAT_EQ(p.run.Get<PlayerMovement>("/C1")->PlayerPower, 20);
  // Possible because Use has returned to the main menu. The purchase must go to the keys of
  // character 1, which is now the one in use.
  p.Upgrade();
  EXPECT_EQ(saved_keys::PlayerLevel(1).Read(), 2);
  EXPECT_EQ(saved_keys::PlayerLevel(0).Read(), 3) << "the first keeps its level";
  EXPECT_EQ(saved_keys::PlayerPower(0).Read(), 30);
  EXPECT_EQ(p.run.ErrorCount(), 0) << p.run.Log().Dump();
}

TEST(PowerPanel, WithoutAPlayerTheBarAndLabelStillShow) {
  Panel p([] { saved_keys::PlayerLevel(0).Write(2); });
  // The other characters are already inactive, so this leaves no controller to hand the power to.
  p.run.Find("/C0")->SetActive(false);
  // The panel is refreshed by hand. The missing player costs a warning only and must not stop the
  // bar and label from being updated.
  p.power->UpdateUI();
  EXPECT_EQ(p.Level(), "Level 2");
  EXPECT_TRUE(p.run.Log().Contains(engine::LogLevel::Warning, "no active PlayerMovement"));
}

}  // namespace
}  // namespace game
