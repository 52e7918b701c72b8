#pragma once
// A small main menu for the settings and level-selection tests: the sound manager and the music keeper, the
// screen controller with its settings panel (two switches with icons) and the level window (hidden at start)
// with four levels. The first three name scenes of the build list the runner installs; "../Outside" names
// none.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/scene/content.h"
#include "tests/game/game_runner.h"
#include "tests/support/temp_dir.h"

namespace game::testing {

constexpr const char* kMenuScene = R"({"objects": [
  {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
                                   {"type": "SoundManager", "ButtonSound": "ButtonSound"}]},
  {"name": "Music", "components": [{"type": "AudioSource", "clip": "Music", "loop": true}, {"type": "BGMusic"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"},
    {"type": "UIManager", "DeathCounter": "/Canvas/Counter", "AllCoinsText": ["/Canvas/Coins"],
     "MainMenu": "/Canvas/Menu", "SettingsPanel": "/Canvas/Menu/Settings",
     "SoundImage": "/Canvas/Menu/Settings/Sound", "BgImage": "/Canvas/Menu/Settings/Music",
     "SoundOnSprite": "SoundOn", "SoundOffSprite": "SoundOff",
     "BgMusicOnSprite": "MusicOn", "BgMusicOffSprite": "MusicOff", "levelWindow": "/Canvas/Menu/Levels"}],
   "children": [
    {"name": "Menu", "components": [{"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1]}],
     "children": [
      {"name": "Gear", "components": [{"type": "RectTransform", "anchoredPosition": [-400, 800],
                                       "sizeDelta": [120, 120]}, {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "/Canvas:UIManager", "operation": "SettingButtonPressed"}]}]},
      {"name": "Settings", "active": false, "components": [{"type": "RectTransform", "sizeDelta": [600, 400]}],
       "children": [
        {"name": "Sound", "components": [{"type": "RectTransform", "anchoredPosition": [-150, 0],
                                          "sizeDelta": [120, 120]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "/Canvas:UIManager", "operation": "ToggleSound"}]}]},
        {"name": "Music", "components": [{"type": "RectTransform", "anchoredPosition": [150, 0],
                                          "sizeDelta": [120, 120]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "/Canvas:UIManager", "operation": "ToggleBgMusic"}]}]}]},
      {"name": "Levels", "active": false, "components": [{"type": "RectTransform", "sizeDelta": [800, 1000]},
        {"type": "ChooseLevel", "levels": [
           {"levelName": "One", "levelImage": "Star"}, {"levelName": "Two", "levelImage": "Coin"},
           {"levelName": "Three", "levelImage": "Gear"}, {"levelName": "../Outside", "levelImage": "Ring"}],
         "levelNameText": "/Canvas/Menu/Levels/Name", "levelImage": "/Canvas/Menu/Levels/Picture",
         "levelButtonText": "/Canvas/Menu/Levels/Action/Text", "levelNumberText": "/Canvas/Menu/Levels/Number",
         "lockedMark": "/Canvas/Menu/Levels/Picture/Lock"}],
       "children": [
        {"name": "Name", "components": [{"type": "RectTransform"}, {"type": "RichTextLabel"}]},
        {"name": "Number", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]},
        {"name": "Picture", "components": [{"type": "RectTransform"}, {"type": "Image"}],
         "children": [{"name": "Lock", "components": [{"type": "RectTransform"}]}]},
        {"name": "Action", "components": [{"type": "RectTransform", "anchoredPosition": [0, -400],
                                           "sizeDelta": [400, 120]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "/Canvas/Menu/Levels:ChooseLevel",
                                          "operation": "SelectLevel"}]}],
         "children": [{"name": "Text", "components": [{"type": "RectTransform"},
                                                      {"type": "RichTextLabel", "sprites": ["Coin"]}]}]}]}]},
    {"name": "Counter", "components": [{"type": "RectTransform"}]},
    {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]}]}
]})";

/// The menu scene loaded from a file that the build list names three times, as "One", "Two" and "Three", so
/// that a level loaded by name really replaces the scene.
class MenuLevel {
 public:
  /// `prepare` runs on the fresh store before the scene loads (saved progress of an earlier run).
  template <class Prepare>
  explicit MenuLevel(Prepare prepare) {
    const std::string path = dir_.File("menu_level.json");
    std::ofstream(path) << kMenuScene;
    content_.SetBuildList({{"One", path, 0}, {"Two", path, 1}, {"Three", path, 2}});
    run.GetWorld().SetContent(&content_);
    prepare();
    EXPECT_TRUE(run.LoadLevel("One", 1));
  }
  MenuLevel() : MenuLevel([] {}) {}

 private:
  engine::testing::TempDir dir_;  // the level's file, removed when the test ends
  engine::Content content_{engine::Content::Default().Root()};  // outlives the runner's world

 public:
  GameRunner run;
};

}  // namespace game::testing
