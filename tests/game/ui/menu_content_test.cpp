// The shipped main menu of every level: the gear opens the settings panel, the switches work through their
// taps, the level window lists the build list in order with a picture each, and at every phone shape the
// controls of each screen stay on screen, clear of each other and at least 48 points high.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/scene/content.h"
#include "engine/ui/button.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_driver.h"
#include "engine/ui/ui_system.h"
#include "game/base/saved_keys.h"
#include "game/progression/choose_level.h"
#include "game/ui/ui_manager.h"
#include "tests/game/game_runner.h"

namespace game {
namespace {

using testing::GameRunner;

// Both panels are children of MainMenu, so a check rooted at the menu would take them in as well
// unless it lists these two paths as skipped.
constexpr const char* kSettings = "/Canvas/MainMenu/SettingsPanel";
constexpr const char* kLevels = "/Canvas/MainMenu/LevelWindow";

// A failed ASSERT in a void helper returns from the helper alone: the frame is skipped, but the
// calling test goes on with its next line.
void Tap(GameRunner& run, const std::string& path) {
  ASSERT_TRUE(engine::UiDriver(run.GetWorld()).Tap(path)) << path;
  run.Frames(1);
}

TEST(MenuContent, EveryLevelsMenuOpensItsSettingsAndItsLevelWindow) {
  const std::vector<const engine::BuildEntry*> build = ChooseLevel::LevelScenes(engine::Content::Default());
  for (const engine::BuildEntry* level : build) {
    const engine::BuildEntry& entry = *level;
    SCOPED_TRACE(entry.name);
    GameRunner run;
    // The balance has to be in the store before the level loads; the level window is later
    // expected to show exactly this number as its text.
    saved_keys::Coins().Write(1234);
    ASSERT_TRUE(run.LoadLevel(entry.name));
    EXPECT_FALSE(run.Find(kSettings)->ActiveSelf());
    EXPECT_FALSE(run.Find(kLevels)->ActiveSelf());

    Tap(run, "/Canvas/MainMenu/Gear");
    ASSERT_TRUE(run.Find(kSettings)->ActiveSelf());
    // Nothing has stored a switch in this run, so both start audible and one tap each must store
    // 1, which means off.
    Tap(run, std::string(kSettings) + "/Card/SoundSwitch");
    Tap(run, std::string(kSettings) + "/Card/MusicSwitch");
    EXPECT_EQ(saved_keys::SoundOff().Read(), 1);
    EXPECT_EQ(saved_keys::BgMusicOff().Read(), 1);
    Tap(run, std::string(kSettings) + "/Card");  // the card itself is not a way out
    EXPECT_TRUE(run.Find(kSettings)->ActiveSelf());
    Tap(run, std::string(kSettings) + "/Card/Close");
    EXPECT_FALSE(run.Find(kSettings)->ActiveSelf());

    Tap(run, "/Canvas/MainMenu/SideLeft/Levels");
    ASSERT_TRUE(run.Find(kLevels)->ActiveSelf());
    // The pointer belongs to the loaded scene. It stays good while the window opens and closes,
    // but must not be used after the training replaces the scene below.
    const ChooseLevel* chooser = run.Get<ChooseLevel>(kLevels);
    ASSERT_EQ(chooser->levels.size(), build.size()) << "the window lists the levels, not the training";
    for (std::size_t i = 0; i < build.size(); ++i) {
      EXPECT_EQ(chooser->levels[i].levelName, build[i]->name) << i;
      // Position and build index must agree from 0 upwards, so the levels fill the front of the
      // build list without a gap and other scenes, such as the training, can come only after them.
      EXPECT_EQ(build[i]->index, static_cast<int>(i)) << "a level's index is its build index";
      EXPECT_NE(chooser->levels[i].levelImage.Get(), nullptr) << "a picture for " << build[i]->name;
    }
    EXPECT_EQ(run.Get<engine::TextLabel>(std::string(kLevels) + "/Card/Balance/BalanceText")->Text(), "1234");
    Tap(run, std::string(kLevels) + "/Card/Next");
    // The window opens at index 0 on a fresh store, so a single Next gives 1. This needs at least
    // two levels in the list.
    EXPECT_EQ(chooser->currentLevelIndex, 1);
    Tap(run, std::string(kLevels) + "/Card/Close");
    EXPECT_FALSE(run.Find(kLevels)->ActiveSelf());

    Tap(run, "/Canvas/MainMenu/SideRight/Training");  // the training, open to anyone again
    EXPECT_EQ(run.GetWorld().ActiveScene().name, "Training");
    EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  }
}

// Walks from the object up through its parents. The walk starts at the object itself, so an object
// counts as being under itself; callers that want only descendants must rule out the root
// separately.
bool IsUnder(const engine::SceneObject& object, const engine::SceneObject& root) {
  for (const engine::Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
    if (&t->Owner() == &root) return true;
  }
  return false;
}

// Two rectangles overlap when they share more than kTouch on both axes. If a ends at x = 100 and b
// starts at 99.5, then 99.5 < 99.5 is false and they merely touch; with b starting at 99 they
// overlap, provided the y ranges do too.
bool Overlap(const engine::UiRect& a, const engine::UiRect& b) {
  constexpr float kTouch = 0.5f;  // pixels: edges that meet are not an overlap
  return a.min.x < b.max.x - kTouch && b.min.x < a.max.x - kTouch && a.min.y < b.max.y - kTouch &&
         b.min.y < a.max.y - kTouch;
}

/// Checks the graphics under `root` (skipping those under `skip`): inside the screen, buttons at least 48
/// points high, and no two overlapping unless one holds the other.
void CheckScreen(GameRunner& run, const engine::SceneObject& root, const std::vector<std::string>& skip,
                 engine::Vec2 screen) {
  std::vector<const engine::Graphic*> shown;
  for (const engine::Graphic* g : engine::UiSystem::Of(run.GetWorld()).DrawList()) {
    const engine::SceneObject& o = g->Object();
    // The root's own graphic is left out, because IsUnder would accept it; only what lies below
    // the root is measured.
    bool skipped = !IsUnder(o, root) || &o == &root;
    // A skipped path drops that object with all its descendants. The path must exist in the scene,
    // even if hidden, since the result of Find is dereferenced.
    for (const std::string& path : skip) skipped = skipped || IsUnder(o, *run.Find(path));
    if (!skipped) shown.push_back(g);
  }
  // With an empty list both loops below would pass without checking anything, for example when a
  // screen did not open.
  ASSERT_FALSE(shown.empty());
  for (const engine::Graphic* g : shown) {
    const engine::UiRect r = g->Object().GetComponent<engine::RectTransform>()->ScreenRect();
    const std::string path = g->Object().Path();
    // Half a pixel of slack on each side absorbs rounding: on a screen 1080 wide, a right edge at
    // 1080.5 still passes and one at 1081 fails.
    EXPECT_GE(r.min.x, -0.5f) << path;
    EXPECT_GE(r.min.y, -0.5f) << path;
    EXPECT_LE(r.max.x, screen.x + 0.5f) << path;
    EXPECT_LE(r.max.y, screen.y + 0.5f) << path;
    // Window points are pixels here: the smallest phone shape is 540 points wide.
    if (g->Object().GetComponent<engine::Button>() != nullptr) {
      EXPECT_GE(r.Size().y, 48) << path;
    }
  }
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // Starting at i + 1 compares each pair once and never a graphic with itself.
    for (std::size_t j = i + 1; j < shown.size(); ++j) {
      const engine::SceneObject& a = shown[i]->Object();
      const engine::SceneObject& b = shown[j]->Object();
      // A label on its button or a control on its card overlaps by design, so pairs where one is
      // an ancestor of the other are not compared.
      if (IsUnder(a, b) || IsUnder(b, a)) continue;
      EXPECT_FALSE(Overlap(a.GetComponent<engine::RectTransform>()->ScreenRect(),
                           b.GetComponent<engine::RectTransform>()->ScreenRect()))
          << a.Path() << " and " << b.Path();
    }
  }
}

TEST(MenuContent, MenuSettingsLevelWindowAndCharacterScreenFitEveryPortraitShape) {
  const struct {
    const char* shape;
    engine::Vec2 size;  ///< window points
  } shapes[] = {
      {"small phone", {540, 960}},
      {"phone", {720, 1280}},
      {"tall phone", {1080, 2400}},
      {"3:4 tablet", {1536, 2048}},
  };
  // Scene 0 is the first level, as the index check in the test above requires.
  const engine::BuildEntry* entry = engine::Content::Default().SceneAt(0);
  ASSERT_NE(entry, nullptr);
  for (const auto& s : shapes) {
    SCOPED_TRACE(s.shape);
    GameRunner run;
    // The size is set before the load, so the scene starts out at this shape.
    run.GetWorld().SetScreenSize(s.size);
    ASSERT_TRUE(run.LoadLevel(entry->name));
    {
      SCOPED_TRACE("main menu");
      CheckScreen(run, *run.Find("/Canvas/MainMenu"), {kSettings, kLevels}, s.size);
    }
    // The same call opens the panel and, made again below, closes it, so that the level window is
    // then measured without the panel on top. No frame runs before the check: the draw list and
    // the rectangles must already reflect the change.
    UIManager::instance->SettingButtonPressed();
    {
      SCOPED_TRACE("settings panel");
      CheckScreen(run, *run.Find(kSettings), {}, s.size);
    }
    UIManager::instance->SettingButtonPressed();
    UIManager::instance->EnableLevelsWindow(true);
    {
      SCOPED_TRACE("level window");
      CheckScreen(run, *run.Find(kLevels), {}, s.size);
    }
    UIManager::instance->EnableLevelsWindow(false);
    UIManager::instance->OpenSkinsShop();
    {
      SCOPED_TRACE("character screen");
      // The two shades are left out, so neither their bounds nor their overlap with the controls
      // is checked.
      CheckScreen(run, *run.Find("/Canvas/SkinMenu"),
                  {"/Canvas/SkinMenu/TopShade", "/Canvas/SkinMenu/BottomShade"}, s.size);
    }
  }
}

}  // namespace
}  // namespace game
