/*
 * Drives the character screen by tapping its buttons in a generated scene and compares what is
 * shown with what is stored. Screen fills the preference store, loads the scene and runs a frame
 * before it looks up PlayerSkin, so the stored values are in place when the screen first shows.
 * Browsing, choosing a skin, buying and Use write to different saved keys, and the tests check
 * that one action leaves the others' keys alone. Slides run on engine time: a test that wants the
 * row at rest advances the clock before it looks.
 */
#include "game/progression/player_skin.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/world.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_driver.h"
#include "game/base/saved_keys.h"
#include "game/player/player_movement.h"
#include "tests/game/game_runner.h"
#include "tests/game/play_recorder.h"
#include "tests/game/progression/skin_scene.h"

namespace game {
namespace {

using testing::GameRunner;

// The level with `count` characters, loaded after `prefs` has filled the store, then one frame.
struct Screen {
  explicit Screen(int count = 5, const std::function<void()>& prefs = {}) {
    // The default is an empty std::function, and calling one of those throws. `run` is a member,
    // so it is already built here and prefs writes into its store.
    if (prefs) prefs();
    const engine::Status loaded = run.GetWorld().LoadSceneText(testing::SkinScene(count));
    EXPECT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
    run.Frames(1);
    skin = run.Get<PlayerSkin>("/Selector");
  }
  // The label of the one button that either buys the shown character or puts it to use.
  std::string Label() { return run.Get<engine::RichTextLabel>("/Canvas/SkinMenu/UnlockText")->Text(); }
  // The object's own flag, not that of its parents, so a marker can be read while the menu around
  // it is closed.
  bool Active(const std::string& path) { return run.Find(path)->ActiveSelf(); }
  /// The characters that are active, as "C0 C3".
  std::string ActiveCharacters() {
    // At rest this is one name. During a slide it is two, because the arriving and the leaving
    // character are both active.
    std::string out;
    for (const auto& c : skin->AllSkins) {
      if (c->ActiveSelf()) out += (out.empty() ? "" : " ") + c->Name();
    }
    return out;
  }
  /// The active ones among a character's skins, as "Skin2".
  std::string ActiveSkins(const std::string& character) {
    std::string out;
    // Skins count from 0 to 4, whereas the buttons that choose them count from 1 to 5.
    for (int s = 0; s < 5; ++s) {
      const std::string name = "Skin" + std::to_string(s);
      if (Active("/" + character + "/" + name)) out += (out.empty() ? "" : " ") + name;
    }
    return out;
  }
  std::string ActiveMarkers() {
    std::string out;
    // Button b stands for skin b - 1, so "3" means skin 2. The digits are joined without a gap:
    // "13" would be two markers shown at once.
    for (int b = 1; b <= 5; ++b) {
      if (Active("/Canvas/SkinMenu/Skin" + std::to_string(b) + "/Selected")) out += std::to_string(b);
    }
    return out;
  }
  void Tap(const std::string& path) {
    // A failed ASSERT leaves only this function, and the test that called it carries on. The
    // assertion also needs the function to return void.
    ASSERT_TRUE(engine::UiDriver(run.GetWorld()).Tap(path)) << path;
    run.Frames(1);
  }
  void OpenMenu() { Tap("/Canvas/MainMenu/Characters"); }

  GameRunner run;
  // Owned by the scene and valid while that scene is loaded.
  PlayerSkin* skin = nullptr;
};

TEST(CharacterScreen, AFreshInstallShowsTheFirstCharacterInItsFirstSkinOwned) {
  Screen s;
  EXPECT_EQ(s.ActiveCharacters(), "C0");
  EXPECT_EQ(s.ActiveSkins("C0"), "Skin0");
  EXPECT_EQ(s.ActiveMarkers(), "1");
  // The first character costs nothing: its key is written by the start of the screen, without a
  // press.
  EXPECT_EQ(saved_keys::SkinUnlocked(0).Read(), 1);
  EXPECT_EQ(s.Label(), "Use");
  EXPECT_FALSE(saved_keys::PlayerIndex().Exists()) << "only Use stores the choice";
  EXPECT_EQ(s.run.ErrorCount(), 0) << s.run.Log().Dump();
}

TEST(CharacterScreen, TheCharacterScreenOpensFromTheMainMenuAndUseGoesBack) {
  Screen s;
  testing::PlayRecorder sounds(s.run.GetWorld());
  s.OpenMenu();
  EXPECT_TRUE(s.Active("/Canvas/SkinMenu"));
  EXPECT_FALSE(s.Active("/Canvas/MainMenu"));
  // Character 0 is owned, so the button means Use here: it stores the choice and goes back to the
  // main menu.
  s.Tap("/Canvas/SkinMenu/Unlock");
  EXPECT_FALSE(s.Active("/Canvas/SkinMenu"));
  EXPECT_TRUE(s.Active("/Canvas/MainMenu"));
  EXPECT_EQ(saved_keys::PlayerIndex().Read(), 0);
  // Index 0 could also be the value of a missing key, so this check is the one that shows Use
  // wrote it.
  EXPECT_TRUE(saved_keys::PlayerIndex().Exists());
  EXPECT_EQ(sounds.Count("ButtonSound"), 2);
}

// Next moves the row to the right: the newcomer goes from -10 to 0 while the old one goes from 0
// to 10. Previous is the mirror image. With five characters, 4 + 1 wraps to 0 and 0 - 1 wraps to
// 4.
TEST(CharacterScreen, ArrowsSlideTheRowAndWrapAroundBothWays) {
  const struct {
    const char* what;
    int from;
    bool next;
    int to;
    float incomingStartX;  ///< m, where the arriving character starts (display spot at 0)
    float outgoingEndX;    ///< m, where the leaving one ends
  } cases[] = {
      {"next from the middle", 2, true, 3, -10, 10},
      {"next from the last wraps to the first", 4, true, 0, -10, 10},
      {"previous from the first wraps to the last", 0, false, 4, 10, -10},
      {"previous from the middle", 3, false, 2, 10, -10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s(5, [&] { saved_keys::PlayerIndex().Write(c.from); });
    s.OpenMenu();
    const std::string in = "C" + std::to_string(c.to);
    const std::string out = "C" + std::to_string(c.from);
    s.Tap(c.next ? "/Canvas/SkinMenu/Next" : "/Canvas/SkinMenu/Previous");
    // The index changes with the press, not at the end of the slide, so the label and a second
    // press already work on the new character.
    EXPECT_EQ(s.skin->currentSkinIndex, c.to);
    // Mid-slide both are shown, each on its way.
    EXPECT_TRUE(s.Active("/" + in));
    EXPECT_TRUE(s.Active("/" + out));
    // One frame after the press the newcomer has covered a small part of its way and is still on
    // the side it came from.
    const float inX = s.run.Find("/" + in)->GetTransform().Position().x;
    // The product is positive when both have the same sign: -9 * -10 = 90 passes, while 9 * -10
    // would be the wrong side.
    EXPECT_GT(inX * c.incomingStartX, 0) << "comes in from the start side: " << inX;
    // Tap has already run a frame of the slide, so a full duration more takes it to its end.
    s.run.AdvanceSeconds(PlayerSkin::kSlideDuration);
    // The leaving character is switched off once the slide is over, yet it stays at its end
    // position, which is read below.
    EXPECT_EQ(s.ActiveCharacters(), in);
    EXPECT_NEAR(s.run.Find("/" + in)->GetTransform().Position().x, 0, 1e-4);
    EXPECT_NEAR(s.run.Find("/" + out)->GetTransform().Position().x, c.outgoingEndX, 1e-4);
    EXPECT_EQ(saved_keys::PlayerIndex().Read(), c.from) << "browsing stores nothing";
    EXPECT_EQ(s.run.ErrorCount(), 0) << s.run.Log().Dump();
  }
}

TEST(CharacterScreen, BrowsingAllTheWayRoundLeavesEveryCharacterWhereItStood) {
  // The leaving character slides out over the edge of the floor: held still, it neither falls nor lands in
  // the floor when it comes back. A press during a slide first ends it.
  Screen s;
  s.OpenMenu();
  s.run.AdvanceSeconds(1);  // settled on the floor
  const float standY = s.run.Find("/C0")->GetTransform().Position().y;
  // Five steps through five characters end on the first again, after each one has come in and gone
  // out.
  for (int i = 0; i < 5; ++i) {
    s.Tap("/Canvas/SkinMenu/Next");
    // The passes with i = 1 and 3 wait only 0.05 s, so the presses of i = 2 and 4 interrupt a
    // slide.
    s.run.AdvanceSeconds(i % 2 ? 0.05 : 0.5);  // some presses land mid-slide
  }
  s.run.AdvanceSeconds(1);
  EXPECT_EQ(s.ActiveCharacters(), "C0");
  for (const auto& c : s.skin->AllSkins) {
    SCOPED_TRACE(c->Name());
    // The height comes from standing on the floor and not from the slide, hence a wider tolerance
    // than for x.
    EXPECT_NEAR(c->GetTransform().Position().y, standY, 0.02f);
  }
  EXPECT_NEAR(s.run.Find("/C0")->GetTransform().Position().x, 0, 1e-4);
  EXPECT_EQ(s.run.ErrorCount(), 0) << s.run.Log().Dump();
}

// The price is 500. Buying only makes the character owned; a second press on the same button, now
// Use, stores it as the choice.
TEST(CharacterScreen, PurchaseAtExactlyThePriceButNotOneCoinShort) {
  const struct {
    int coins;
    bool bought;
  } cases[] = {{500, true}, {499, false}, {1200, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.coins);
    Screen s(5, [&] { saved_keys::Coins().Write(c.coins); });
    testing::PlayRecorder sounds(s.run.GetWorld());
    s.OpenMenu();
    s.Tap("/Canvas/SkinMenu/Next");
    s.run.AdvanceSeconds(0.5);
    ASSERT_EQ(s.Label(), PlayerSkin::kBuyText);
    // Counted after the menu and arrow presses, so that the comparison below covers the purchase
    // press alone.
    const int clicks = sounds.Count("ButtonSound");
    s.Tap("/Canvas/SkinMenu/Unlock");
    EXPECT_EQ(sounds.Count("ButtonSound"), clicks) << "no sound on the purchase path";
    EXPECT_EQ(saved_keys::Coins().Read(), c.bought ? c.coins - 500 : c.coins);
    EXPECT_EQ(s.run.Get<engine::TextLabel>("/Canvas/MainMenu/Coins")->Text(),
              std::to_string(c.bought ? c.coins - 500 : c.coins));
    EXPECT_EQ(saved_keys::SkinUnlocked(1).Exists(), c.bought);
    EXPECT_EQ(s.Label(), c.bought ? "Use" : PlayerSkin::kBuyText);
    // Bought or not, the screen stays open and the stored choice stays.
    EXPECT_TRUE(s.Active("/Canvas/SkinMenu"));
    EXPECT_FALSE(saved_keys::PlayerIndex().Exists());
    // Without a purchase the button still offers to buy, so there is no Use to press.
    if (!c.bought) continue;
    s.Tap("/Canvas/SkinMenu/Unlock");  // now Use
    EXPECT_EQ(saved_keys::PlayerIndex().Read(), 1);
    EXPECT_EQ(saved_keys::Coins().Read(), c.coins - 500) << "using costs nothing";
    EXPECT_TRUE(s.Active("/Canvas/MainMenu"));
  }
}

// Ownership means a stored value of exactly 1. The 2 for character 1 is not taken as owned, and
// the refused purchase leaves it unchanged.
TEST(CharacterScreen, OnlyAStoredOneCountsAsOwned) {
  Screen s(5, [] {
    saved_keys::SkinUnlocked(1).Write(2);
    saved_keys::SkinUnlocked(2).Write(1);
  });
  s.OpenMenu();
  const char* labels[] = {PlayerSkin::kBuyText, "Use"};  // characters 1 and 2
  // The label is read straight after each tap, with no wait for the slide: it follows the index.
  for (const char* expected : labels) {
    s.Tap("/Canvas/SkinMenu/Next");
    EXPECT_EQ(s.Label(), expected);
  }
  s.Tap("/Canvas/SkinMenu/Previous");
  s.Tap("/Canvas/SkinMenu/Unlock");  // no coins: nothing
  EXPECT_EQ(saved_keys::SkinUnlocked(1).Read(), 2);
  EXPECT_TRUE(s.Active("/Canvas/SkinMenu"));
}

// The key is the character's index followed by "SkinIndex". It is spelled out here, not taken from
// saved_keys, so a change of its format would fail the test.
TEST(CharacterScreen, SkinButtonThreeOnCharacterFourStoresTwoUnderFourSkinIndex) {
  Screen s(5, [] { saved_keys::PlayerIndex().Write(4); });
  s.OpenMenu();
  s.Tap("/Canvas/SkinMenu/Skin3");
  // The default of -1 tells a missing key from a stored first skin, which is 0.
  EXPECT_EQ(engine::PlayerPrefs().GetInt("4SkinIndex", -1), 2);
  EXPECT_EQ(s.ActiveSkins("C4"), "Skin2");
  EXPECT_EQ(s.ActiveMarkers(), "3");
  // The buttons show character 4's colours, (40, 40 s, 200, 255) for button s + 1.
  for (int b = 1; b <= 5; ++b) {
    SCOPED_TRACE(b);
    const engine::Color colour = s.run.Get<engine::Image>("/Canvas/SkinMenu/Skin" + std::to_string(b))->color;
    EXPECT_FLOAT_EQ(colour.r, 40 / 255.0f);
    // Button 3 shows skin 2, so its green is 40 * 2 = 80 of 255.
    EXPECT_FLOAT_EQ(colour.g, 40 * (b - 1) / 255.0f);
    EXPECT_FLOAT_EQ(colour.b, 200 / 255.0f);
  }
  // The choice is shown again when the character comes round, also for a character not owned.
  s.Tap("/Canvas/SkinMenu/Next");
  // Next has wrapped from 4 to 0, so this writes under character 0's key; character 4 must keep
  // its own skin 2.
  s.Tap("/Canvas/SkinMenu/Skin5");
  EXPECT_EQ(engine::PlayerPrefs().GetInt("0SkinIndex", -1), 4);
  s.Tap("/Canvas/SkinMenu/Previous");
  s.run.AdvanceSeconds(0.5);
  EXPECT_EQ(s.ActiveSkins("C4"), "Skin2");
  EXPECT_EQ(s.ActiveMarkers(), "3");
}

// Valid indices are 0 to 4 for characters and skins alike. A value on either side of the range
// gives the first entry and a warning, not an error.
TEST(CharacterScreen, StoredValuesOutsideTheListsFallBackToTheFirstWithAWarning) {
  const struct {
    const char* what;
    // A plain function pointer is enough, since the lambdas in the table capture nothing.
    void (*prefs)();
    const char* character;
    const char* skin;
  } cases[] = {
      {"character 9 of 5", [] { saved_keys::PlayerIndex().Write(9); }, "C0", "Skin0"},
      {"character -1", [] { saved_keys::PlayerIndex().Write(-1); }, "C0", "Skin0"},
      {"skin 7 of 5", [] { saved_keys::SkinIndex(0).Write(7); }, "C0", "Skin0"},
      {"skin -3", [] { saved_keys::SkinIndex(0).Write(-3); }, "C0", "Skin0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Screen s(5, c.prefs);
    EXPECT_EQ(s.ActiveCharacters(), c.character);
    EXPECT_EQ(s.ActiveSkins(c.character), c.skin);
    EXPECT_GE(s.run.Log().Count(engine::LogLevel::Warning), 1);
    EXPECT_EQ(s.run.ErrorCount(), 0) << s.run.Log().Dump();
  }
}

TEST(CharacterScreen, ClosingWithoutUseBringsBackTheCharacterInUse) {
  Screen s(5, [] { saved_keys::PlayerIndex().Write(3); });
  s.OpenMenu();
  s.Tap("/Canvas/SkinMenu/Next");
  s.Tap("/Canvas/SkinMenu/Next");  // mid-slide to character 0
  // Called while the second slide is still running. It has to end that slide, drop the browsed
  // index 0 and show the stored character 3 again.
  s.skin->CloseSkinMenu();
  s.run.AdvanceSeconds(0.5);
  EXPECT_EQ(s.ActiveCharacters(), "C3");
  EXPECT_EQ(s.skin->currentSkinIndex, 3);
  EXPECT_TRUE(s.Active("/Canvas/MainMenu"));
  EXPECT_FALSE(s.Active("/Canvas/SkinMenu"));
  EXPECT_EQ(saved_keys::PlayerIndex().Read(), 3);
  EXPECT_FLOAT_EQ(s.run.Get<PlayerMovement>("/C3")->PlayerPower, 20) << "its power, handed again";
  EXPECT_EQ(s.run.ErrorCount(), 0) << s.run.Log().Dump();
}

// With one character a step either way leads back to index 0, so it would be the arriving and the
// leaving one at once. Switching off the leaving one would empty the screen.
TEST(CharacterScreen, OneCharacterStaysWhenTheArrowsArePressed) {
  Screen s(1);
  s.OpenMenu();
  s.Tap("/Canvas/SkinMenu/Next");
  s.Tap("/Canvas/SkinMenu/Previous");
  s.run.AdvanceSeconds(0.5);
  EXPECT_EQ(s.ActiveCharacters(), "C0");
  EXPECT_EQ(s.run.ErrorCount(), 0) << s.run.Log().Dump();
}

}  // namespace
}  // namespace game
