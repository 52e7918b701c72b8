// The settings panel and the menu handlers of the screen controller: the two switches (stored, flushed and
// applied at once, the click at the new volume), their icons, the settings button and the level window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/prefs/preferences.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "engine/ui/ui_driver.h"
#include "game/base/saved_keys.h"
#include "game/progression/choose_level.h"
#include "game/ui/ui_manager.h"
#include "tests/game/play_recorder.h"
#include "tests/game/ui/menu_scene.h"

namespace game {
namespace {

using testing::MenuLevel;

/// Store writes, flushes and clicks in the order they happened: "SoundOff=1", "flush", "click 0".
class OrderLog : public engine::AudioObserver {
 public:
  // Create the log after the level has loaded, so that writes and sounds from loading stay out of
  // the entries. The preference observer captures this, which ties it to this one object.
  explicit OrderLog(engine::World& world) : audio_(world.System<engine::AudioSystem>()) {
    audio_.AddObserver(this);
    engine::PlayerPrefs().SetObserver([this](const engine::PrefEvent& e) {
      // A flush is logged without a key; other events become key=value from the integer, so
      // switching the sound off reads "SoundOff=1".
      entries.push_back(e.kind == engine::PrefEvent::Kind::Flush ? "flush"
                                                                 : e.key + "=" + std::to_string(e.intValue));
    });
  }
  // Both observers must be detached before the entries go, or a later write or sound would reach a
  // destroyed log. In the tests the log is declared after the level, so it is destroyed first,
  // while the audio system still exists.
  ~OrderLog() override {
    audio_.RemoveObserver(this);
    engine::PlayerPrefs().SetObserver(nullptr);
  }
  // A copy would not be registered itself, yet its destructor would clear the observer that the
  // original still relies on.
  OrderLog(const OrderLog&) = delete;
  OrderLog& operator=(const OrderLog&) = delete;

  void OnSoundPlayed(const engine::SoundPlay& play) override {
    // Other clips, such as the music, are ignored. The volume is reduced to heard or silent: 0
    // gives "click 0", anything above it "click 1".
    if (play.clip == "ButtonSound") entries.push_back(std::string("click ") + (play.volume > 0 ? "1" : "0"));
  }

  std::vector<std::string> entries;

 private:
  // Held by reference, so the world must outlive the log.
  engine::AudioSystem& audio_;
};

// Returns an empty string when the image has no sprite; the path itself must lead to an object
// with an Image.
std::string IconOf(MenuLevel& level, const char* path) {
  const engine::Sprite* sprite = level.run.Get<engine::Image>(path)->GetSprite();
  return sprite != nullptr ? sprite->Name() : "";
}

// Effects and music play through separate sources, on /Sound and /Music, so each volume can be
// checked on its own.
float EffectsVolume(MenuLevel& level) { return level.run.Get<engine::AudioSource>("/Sound")->volume; }
float MusicVolume(MenuLevel& level) { return level.run.Get<engine::AudioSource>("/Music")->volume; }

TEST(Settings, StoredSwitchesShowTheirIconsOnTheFirstFrame) {
  const struct {
    const char* what;
    int stored;  ///< -1: no key (a fresh install)
    bool muted;
  } cases[] = {
      {"fresh install", -1, false},
      {"stored 1 mutes", 1, true},
      {"stored 2 counts as audible", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MenuLevel level([&] {
      // The values are written inside the prepare step, before the scene loads, because the
      // controller is expected to have read them by its first frame. With -1 nothing is written
      // and the keys stay absent.
      if (c.stored >= 0) {
        saved_keys::SoundOff().Write(c.stored);
        saved_keys::BgMusicOff().Write(c.stored);
      }
    });
    // Only the value 1 mutes: a stored 2 must leave both flags false, just as a missing key does.
    EXPECT_EQ(UIManager::instance->soundOff, c.muted);
    EXPECT_EQ(UIManager::instance->bgMusicOff, c.muted);
    EXPECT_EQ(IconOf(level, "/Canvas/Menu/Settings/Sound"), c.muted ? "SoundOff" : "SoundOn");
    EXPECT_EQ(IconOf(level, "/Canvas/Menu/Settings/Music"), c.muted ? "MusicOff" : "MusicOn");
    EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
  }
}

TEST(Settings, SoundSwitchStoresFlushesAppliesThenClicksAtTheNewVolume) {
  MenuLevel level;
  OrderLog order(level.run.GetWorld());
  UIManager& ui = *UIManager::instance;

  ui.ToggleSound();  // fresh install: muted now, and this tap's own click is silent
  // The order matters: the value is stored and flushed before the click, and the click is already
  // silent, which shows that the new volume was applied before it played.
  EXPECT_EQ(order.entries, (std::vector<std::string>{"SoundOff=1", "flush", "click 0"}));
  EXPECT_EQ(IconOf(level, "/Canvas/Menu/Settings/Sound"), "SoundOff");
  EXPECT_EQ(EffectsVolume(level), 0);
  EXPECT_EQ(MusicVolume(level), 1);  // the music follows only its own switch

  ui.ToggleSound();  // back: stored and flushed again, and this click is heard
  // The log keeps growing, so the second tap is checked as the last three of six entries.
  EXPECT_EQ(order.entries,
            (std::vector<std::string>{"SoundOff=1", "flush", "click 0", "SoundOff=0", "flush", "click 1"}));
  EXPECT_EQ(IconOf(level, "/Canvas/Menu/Settings/Sound"), "SoundOn");
  EXPECT_FALSE(ui.soundOff);
  EXPECT_EQ(EffectsVolume(level), 1);
  EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
}

TEST(Settings, MusicSwitchMutesOnlyTheMusicAndItsClickStaysAudible) {
  MenuLevel level;
  OrderLog order(level.run.GetWorld());
  UIManager::instance->ToggleBgMusic();
  // The click plays through the effects, which this switch leaves alone, so it is heard even as
  // the music goes silent.
  EXPECT_EQ(order.entries, (std::vector<std::string>{"BgMusicOff=1", "flush", "click 1"}));
  EXPECT_EQ(IconOf(level, "/Canvas/Menu/Settings/Music"), "MusicOff");
  EXPECT_EQ(IconOf(level, "/Canvas/Menu/Settings/Sound"), "SoundOn");
  EXPECT_EQ(MusicVolume(level), 0);
  EXPECT_EQ(EffectsVolume(level), 1);

  UIManager::instance->ToggleBgMusic();
  EXPECT_EQ(saved_keys::BgMusicOff().Read(), 0);
  EXPECT_EQ(MusicVolume(level), 1);
  EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
}

TEST(Settings, SwitchesWithoutIconsStillChangeAndSave) {
  MenuLevel level;
  UIManager& ui = *UIManager::instance;
  // This clears only the controller's references. The Image components stay in the scene, so
  // IconOf can still find them and see that their sprites did not change.
  ui.SoundImage.Reset();
  ui.BgImage.Reset();
  ui.ToggleSound();
  ui.ToggleBgMusic();
  EXPECT_EQ(saved_keys::SoundOff().Read(), 1);
  EXPECT_EQ(saved_keys::BgMusicOff().Read(), 1);
  EXPECT_EQ(IconOf(level, "/Canvas/Menu/Settings/Sound"), "SoundOn");  // left as it was
  EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
}

TEST(Settings, GearTappedTwiceOpensAndClosesThePanelWithAClickEach) {
  MenuLevel level;
  testing::PlayRecorder sounds(level.run.GetWorld());
  engine::SceneObject* panel = level.run.Find("/Canvas/Menu/Settings");
  engine::UiDriver ui(level.run.GetWorld());
  // The gear is centred about 800 units up while the panel is 400 tall, so the open panel does not
  // cover it and the second tap can reach it.
  ASSERT_TRUE(ui.Tap("/Canvas/Menu/Gear"));
  level.run.Frames(1);
  EXPECT_TRUE(panel->ActiveSelf());
  EXPECT_TRUE(UIManager::instance->settingOpen);
  ASSERT_TRUE(ui.Tap("/Canvas/Menu/Gear"));
  level.run.Frames(1);
  EXPECT_FALSE(panel->ActiveSelf());
  EXPECT_EQ(sounds.Count("ButtonSound"), 2);
  EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
}

TEST(Settings, SwitchesSurviveAReloadOfTheLevel) {
  MenuLevel level;
  UIManager::instance->ToggleSound();
  // "Two" is the same file under another name, so the scene is truly replaced while the store
  // stays. The muted state can then come only from what the switch saved.
  level.run.GetWorld().LoadScene("Two");
  level.run.Frames(2);
  // The instance is looked up again here, because the controller from before the load belonged to
  // the replaced scene.
  EXPECT_TRUE(UIManager::instance->soundOff);
  EXPECT_EQ(IconOf(level, "/Canvas/Menu/Settings/Sound"), "SoundOff");
  EXPECT_EQ(EffectsVolume(level), 0);  // the new level's effects start muted
  EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
}

TEST(LevelsWindow, OpensAndClosesWithAClickEach) {
  MenuLevel level;
  testing::PlayRecorder sounds(level.run.GetWorld());
  engine::SceneObject* window = level.run.Find("/Canvas/Menu/Levels");
  // Called by operation name with a bool argument, the way a button's onClick names its operation,
  // so the name and the argument type are tested along with the handler.
  ASSERT_TRUE(engine::CallOperation(*UIManager::instance, "EnableLevelsWindow", engine::OperationArg{true}));
  EXPECT_TRUE(window->ActiveSelf());
  EXPECT_TRUE(saved_keys::LevelUnlocked(0).Exists());  // the window's first opening makes level 0 playable
  ASSERT_TRUE(engine::CallOperation(*UIManager::instance, "EnableLevelsWindow", engine::OperationArg{false}));
  EXPECT_FALSE(window->ActiveSelf());
  // One click for opening and one for closing; the recorder was created after the load, so it
  // counts just these two calls.
  EXPECT_EQ(sounds.Count("ButtonSound"), 2);
  EXPECT_EQ(level.run.ErrorCount(), 0) << level.run.Log().Dump();
}

}  // namespace
}  // namespace game
