// The level window: browsing with wrap-around, the action button's text, buying a level at exactly its
// price, playing a level (saved, then loaded by name from the build list only), and every opening showing the
// saved level.
#include "game/progression/choose_level.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/log.h"
#include "engine/ui/image.h"
#include "engine/ui/rich_text_label.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text_label.h"
#include "game/base/saved_keys.h"
#include "game/ui/ui_manager.h"
#include "tests/game/play_recorder.h"
#include "tests/game/ui/menu_scene.h"

namespace game {
namespace {

using testing::MenuLevel;

// Absolute path of the window object. The helpers append child names to it, so the padlock is read
// at "/Canvas/Menu/Levels/Picture/Lock".
constexpr const char* kWindow = "/Canvas/Menu/Levels";

// Goes through UIManager::instance, so a MenuLevel must be alive. Opening makes one click of its
// own, which a test that counts sounds has to allow for.
void OpenWindow() { UIManager::instance->EnableLevelsWindow(true); }
void CloseWindow() { UIManager::instance->EnableLevelsWindow(false); }

// A snapshot of the window held by value: it keeps what was shown at one moment even when the test
// browses on.
struct Shown {
  std::string name, picture, button, number;
  bool lockShown = false;
};

// Reads the labels and the picture themselves, not ChooseLevel's fields, so an index that moves
// without a redraw would fail the tests. A picture without a sprite gives an empty name. The
// lock's state is its own active flag.
Shown WhatTheWindowShows(MenuLevel& level) {
  const std::string w = kWindow;
  const engine::Sprite* picture = level.run.Get<engine::Image>(w + "/Picture")->GetSprite();
  return {level.run.Get<engine::RichTextLabel>(w + "/Name")->Text(), picture ? picture->Name() : "",
          level.run.Get<engine::RichTextLabel>(w + "/Action/Text")->Text(),
          level.run.Get<engine::TextLabel>(w + "/Number")->Text(),
          level.run.Find(w + "/Picture/Lock")->ActiveSelf()};
}

// Looks the component up on each call. After SelectLevel has loaded another scene, this finds the
// new scene's window, where a reference kept from before would not.
ChooseLevel& Window(MenuLevel& level) { return *level.run.Get<ChooseLevel>(kWindow); }

// Opening the window is what stores the first level as owned. Loading the scene alone must not
// write the key, so it is checked on both sides of OpenWindow.
TEST(ChooseLevel, FreshInstallOpensOnTheFirstLevelReadyToPlayAndTheRestLocked) {
  MenuLevel level;
  EXPECT_FALSE(saved_keys::LevelUnlocked(0).Exists());  // not before the window first comes up
  OpenWindow();
  EXPECT_EQ(saved_keys::LevelUnlocked(0).Read(), 1);
  const Shown first = WhatTheWindowShows(level);
  EXPECT_EQ(first.name, "One");
  EXPECT_EQ(first.picture, "Star");
  EXPECT_EQ(first.button, "Play");
  EXPECT_EQ(first.number, "LEVEL 1 / 4");
  EXPECT_FALSE(first.lockShown);
  // Three steps from index 0 visit 1, 2 and 3 and stop short of the wrap back to the first level.
  for (int i = 1; i < 4; ++i) {
    Window(level).NextLevel();
    const Shown s = WhatTheWindowShows(level);
    EXPECT_EQ(s.button, "Unlock 1000<sprite=0>") << i;
    EXPECT_TRUE(s.lockShown) << i;
  }
  EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
}

TEST(ChooseLevel, ArrowsWrapAroundBothWaysWithAClickEach) {
  MenuLevel level;
  // Made before OpenWindow so that the click of the opening is counted along with the three arrow
  // presses.
  testing::PlayRecorder sounds(level.run.GetWorld());
  OpenWindow();
  // The reference can be kept here because this test loads no other scene.
  ChooseLevel& w = Window(level);
  w.PreviousLevel();  // from the first to the last
  EXPECT_EQ(w.currentLevelIndex, 3);
  EXPECT_EQ(WhatTheWindowShows(level).name, "../Outside");
  EXPECT_EQ(WhatTheWindowShows(level).number, "LEVEL 4 / 4");
  w.NextLevel();  // from the last to the first
  EXPECT_EQ(w.currentLevelIndex, 0);
  EXPECT_EQ(WhatTheWindowShows(level).picture, "Star");
  w.NextLevel();
  EXPECT_EQ(WhatTheWindowShows(level).name, "Two");
  EXPECT_EQ(sounds.Count("ButtonSound"), 1 + 3);  // the opening, then one per arrow
}

// The balance must be at least the price: 1000 - 1000 = 0 is a valid purchase, while 999 leaves
// everything as it was. Buying and playing are two separate presses of the same button.
TEST(ChooseLevel, UnlockSucceedsAtExactlyThePriceWithoutStartingTheLevel) {
  const struct {
    const char* what;
    int coins;
    bool bought;
    int coinsAfter;
  } cases[] = {
      {"exactly the price", 1000, true, 0},
      {"one coin short", 999, false, 999},
      {"plenty", 2500, true, 1500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A level of its own for each case. The first case buys level 1, and the second expects to
    // find it locked.
    MenuLevel level([&] { saved_keys::Coins().Write(c.coins); });
    OpenWindow();
    ChooseLevel& w = Window(level);
    w.NextLevel();
    // Taken before the press. A reload would build new objects with other ids, so comparing it
    // afterwards shows whether the scene was left alone.
    const engine::ObjectId scene = level.run.Find(kWindow)->Id();
    w.SelectLevel();
    // Time for a requested load to take place; without these frames an unwanted scene change would
    // go unnoticed.
    level.run.Frames(2);
    EXPECT_EQ(saved_keys::Coins().Read(), c.coinsAfter);
    EXPECT_EQ(level.run.Get<engine::TextLabel>("/Canvas/Coins")->Text(), std::to_string(c.coinsAfter));
    // In the refused case nothing was written for level 1, and reading the key has to give 0,
    // which means locked.
    EXPECT_EQ(saved_keys::LevelUnlocked(1).Read(), c.bought ? 1 : 0);
    EXPECT_EQ(WhatTheWindowShows(level).button, c.bought ? "Play" : "Unlock 1000<sprite=0>");
    EXPECT_EQ(WhatTheWindowShows(level).lockShown, !c.bought);
    EXPECT_EQ(level.run.Log().Contains(engine::LogLevel::Message, ChooseLevel::kNotEnoughCoins), !c.bought);
    EXPECT_EQ(level.run.Find(kWindow)->Id(), scene);  // same scene: buying does not play
    EXPECT_FALSE(saved_keys::LevelIndex().Exists());
  }
}

// SelectLevel stores the index and logs at once, while the scene changes only in the frames that
// follow. The checks before and after Frames(2) hold that order.
TEST(ChooseLevel, PlayingSavesTheLevelThenLoadsItsSceneByName) {
  // Level 2 is already owned, so the press plays it; on a locked level the same press would try to
  // buy it.
  MenuLevel level([] { saved_keys::LevelUnlocked(2).Write(1); });
  OpenWindow();
  Window(level).NextLevel();
  Window(level).NextLevel();
  Window(level).SelectLevel();
  EXPECT_EQ(saved_keys::LevelIndex().Read(), 2);  // before the new scene loads
  EXPECT_TRUE(level.run.Log().Contains(engine::LogLevel::Message, "Loading level: Three"));
  level.run.Frames(2);
  EXPECT_EQ(level.run.GetWorld().ActiveScene().name, "Three");
  // The new scene's window reopens on the level just played.
  OpenWindow();
  // Nothing was browsed in the new scene: the 2 comes from LevelIndex, which the window reads as
  // it opens.
  EXPECT_EQ(Window(level).currentLevelIndex, 2);
  EXPECT_EQ(WhatTheWindowShows(level).button, "Play");
  EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
}

// Browsing moves currentLevelIndex only. The saved index stays 1 while the window goes 1, 2, 3,
// and reopening reads the saved one again.
TEST(ChooseLevel, BrowsingIsForgottenWhenTheWindowClosesAndReopens) {
  MenuLevel level([] { saved_keys::LevelIndex().Write(1); });
  OpenWindow();
  EXPECT_EQ(WhatTheWindowShows(level).name, "Two");
  Window(level).NextLevel();
  Window(level).NextLevel();
  EXPECT_EQ(WhatTheWindowShows(level).name, "../Outside");
  CloseWindow();
  OpenWindow();
  EXPECT_EQ(Window(level).currentLevelIndex, 1);
  EXPECT_EQ(WhatTheWindowShows(level).name, "Two");
  EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
}

// The name has to match an entry of the build list. The check comes before the index is saved,
// otherwise the next start would try a level that cannot be loaded.
TEST(ChooseLevel, ALevelNotInTheBuildListIsAnErrorAndLoadsNothing) {
  // Owned, so that SelectLevel takes the playing path; a locked level would stop at its price and
  // never reach the check of the name.
  MenuLevel level([] { saved_keys::LevelUnlocked(3).Write(1); });
  OpenWindow();
  Window(level).PreviousLevel();  // "../Outside": a path, not a scene of the build
  Window(level).SelectLevel();
  level.run.Frames(2);
  EXPECT_EQ(level.run.GetWorld().ActiveScene().name, "One");
  EXPECT_FALSE(saved_keys::LevelIndex().Exists());  // not remembered as the level to start on
  EXPECT_TRUE(level.run.Log().Contains(engine::LogLevel::Error, "not a scene of the build list"));
}

// With four levels the valid indices are 0 to 3. The values are the nearest one below, the nearest
// one above and one far outside; each falls back to 0 without an error.
TEST(ChooseLevel, ASavedIndexOutsideTheListOpensOnTheFirstLevel) {
  for (const int stored : {-1, 4, 1 << 30}) {
    SCOPED_TRACE(stored);
    MenuLevel level([&] { saved_keys::LevelIndex().Write(stored); });
    OpenWindow();
    EXPECT_EQ(Window(level).currentLevelIndex, 0);
    EXPECT_EQ(WhatTheWindowShows(level).name, "One");
    EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
  }
}

TEST(ChooseLevel, AnEmptyListOrANegativePriceChangesNothing) {
  MenuLevel level([] { saved_keys::Coins().Write(50); });
  ChooseLevel& w = Window(level);
  // Emptied before the window opens, because opening already shows a level and must cope with
  // having none.
  w.levels.clear();
  OpenWindow();  // nothing to show: logged, nothing indexed
  w.NextLevel();
  w.PreviousLevel();
  w.SelectLevel();
  // At least one error is asked for, not an exact number, since several of these calls may log.
  EXPECT_GT(level.run.ErrorCount(), 0);
  // A check of the balance alone would let this through: 50 is more than -500, and 50 - (-500)
  // would leave 550 coins.
  EXPECT_FALSE(w.PurchaseLevel(-500));  // a negative price would pay out
  EXPECT_EQ(saved_keys::Coins().Read(), 50);
}

// A stored training value decides first: 1 goes on to the levels, 0 repeats the training. Without
// that key, saved coins or a saved level mark an existing player, who skips it. The saved index
// then picks the level, and one that names no level gives the first with a warning.
TEST(ChooseLevel, TheGameStartsOnTheTrainingOnceThenOnTheSavedLevel) {
  // The levels, then the training level last, as the content generator writes the build list.
  engine::Content content(engine::Content::Default().Root());
  // The training sits at index 3, directly after the levels. A saved 3 is therefore inside the
  // build list and still not a level.
  content.SetBuildList({{"One", "one.json", 0},
                        {"Two", "two.json", 1},
                        {"Three", "three.json", 2},
                        {"Training", "training.json", 3}});
  // Lies outside the values that the cases store, -7 included, so it cannot be mistaken for one of
  // them.
  constexpr int kNone = -100;  ///< the key is not in the store
  const struct {
    const char* what;
    int trainingSeen, coins, levelIndex;
    const char* scene;
    bool warned;  ///< about "LevelIndex"
  } cases[] = {
      {"first launch", kNone, kNone, kNone, "Training", false},
      {"training skipped or finished", 1, kNone, kNone, "One", false},
      {"training left half-way", 0, kNone, kNone, "Training", false},
      {"a player from before the training, with coins", kNone, 25, kNone, "One", false},
      {"a player from before the training, with a level", kNone, kNone, 1, "Two", false},
      {"saved second level", 1, 500, 1, "Two", false},
      {"saved last level", 1, 500, 2, "Three", false},
      {"index of the training: not a level", 1, 500, 3, "One", true},
      {"past the end", 1, 500, 9, "One", true},
      {"negative", 1, 500, -7, "One", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testing::GameRunner run;  // a fresh store
    // A key that the case leaves out is not written at all, which keeps "never stored" apart from
    // a stored 0.
    if (c.trainingSeen != kNone) saved_keys::TrainingSeen().Write(c.trainingSeen);
    if (c.coins != kNone) saved_keys::Coins().Write(c.coins);
    if (c.levelIndex != kNone) saved_keys::LevelIndex().Write(c.levelIndex);
    EXPECT_EQ(ChooseLevel::StartScene(content), c.scene);
    EXPECT_EQ(run.Log().Contains(engine::LogLevel::Warning, "LevelIndex"), c.warned);
  }
  {
    // A new store with no keys: with the training in the list this would be a first launch and
    // start there.
    testing::GameRunner run;
    engine::Content withoutTraining(engine::Content::Default().Root());
    withoutTraining.SetBuildList({{"One", "one.json", 0}, {"Two", "two.json", 1}});
    EXPECT_EQ(ChooseLevel::StartScene(withoutTraining), "One") << "a build without the training";
    engine::Content empty(engine::Content::Default().Root());
    // No scene is left to fall back on, so both lookups must return without indexing the list.
    empty.SetBuildList({});
    EXPECT_EQ(ChooseLevel::StartScene(empty), "");
    EXPECT_EQ(ChooseLevel::SavedLevelScene(empty), "");
  }
}

}  // namespace
}  // namespace game
