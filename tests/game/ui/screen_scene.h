#pragma once
// A small level for the screen tests: the canvas with UIManager (its first child "Menu" is what the match
// hides), four menu panels off their targets, the play button, the kill counter, two coin labels and the end
// panel with the reward wheel and the decline control; the match controller, the sound manager with the
// clips the screens play, a player character that PlayerMovement can arm, and enemies that stand still.
// The transition time is long enough that no test reaches the release: the screens do not depend on what the
// enemies' controllers need.

#include <string>

#include "tests/game/test_player_objects.h"

namespace game::testing {

struct ScreenOptions {
  bool panels = true;  ///< one rectangle in each of the four panel lists
  int enemies = 2;
  int wonCoin = 50;
  int loseCoin = 20;
  bool rewardedAds = true;  ///< the advertising start-up and a RewardedAds component in the scene
};

/// Panels stand at (100, 300) left, (-50, 0) right, (40, 200) top, (30, -400) bottom; the counter at
/// (70, 300) with scale 0.8.
inline std::string ScreenScene(ScreenOptions o = {}) {
  const std::string panels = o.panels ? R"(
       "LeftPanels": ["/Canvas/Left"], "RightPanels": ["/Canvas/Right"],
       "TopPanels": ["/Canvas/Top"], "BottomPanels": ["/Canvas/Bottom"],)"
                                      : "";
  std::string enemies;
  for (int i = 0; i < o.enemies; ++i) {
    enemies += R"(,
    {"name": "Enemy", "tag": "Enemy", "layer": 9, "position": [)" +
               std::to_string(4 * (i + 1)) + R"(, 0, 6],
     "components": [{"type": "Health", "maxHealth": 10, "enemyHealth": true},
                    {"type": "AIMovement", "enabled": false}, {"type": "OffScreenIndicator", "enabled": false}]})";
  }
  return R"({"objects": [
    {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
    {"name": "Managers", "components": [{"type": "GameManager", "StartCam": "/StartCam"}]},
    {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
      {"type": "SoundManager", "ButtonSound": "ButtonSound", "LevelClear": "LevelClear",
       "LevelFailed": "LevelFailed", "CoinSound": "Coin"}]},)" +
         std::string(o.rewardedAds ? R"(
    {"name": "AdsInit", "components": [{"type": "AdsInit", "_androidGameId": "1234"}]},
    {"name": "Ads", "components": [{"type": "RewardedAds"}]},)"
                                   : "") +
         R"(
    {"name": "Canvas", "components": [{"type": "Canvas"},
      {"type": "UIManager", "startTransitiontime": 30, "ease": "InOutSine",)" +
         panels + R"(
       "DeathCounter": "/Canvas/Counter", "scoreText": "/Canvas/Counter",
       "AllCoinsText": ["/Canvas/Coins", "/Canvas/EndPanel/Coins"],
       "EndPanel": "/Canvas/EndPanel", "adWheel": "/Canvas/EndPanel/Wheel", "PlayerWonCoin": )" +
         std::to_string(o.wonCoin) + R"(, "PlayerLoseCoin": )" + std::to_string(o.loseCoin) + R"(,
       "Nothanks": "/Canvas/EndPanel/Nothanks", "EndTitle": "/Canvas/EndPanel/Title"}],
     "children": [
      {"name": "Menu", "components": [{"type": "RectTransform"}]},
      {"name": "Left", "components": [{"type": "RectTransform", "anchoredPosition": [100, 300]}]},
      {"name": "Right", "components": [{"type": "RectTransform", "anchoredPosition": [-50, 0]}]},
      {"name": "Top", "components": [{"type": "RectTransform", "anchoredPosition": [40, 200]}]},
      {"name": "Bottom", "components": [{"type": "RectTransform", "anchoredPosition": [30, -400]}]},
      {"name": "Play", "components": [{"type": "RectTransform", "anchoredPosition": [0, -600],
         "sizeDelta": [400, 150]}, {"type": "Image"},
        {"type": "Button", "onClick": [{"target": "/Canvas:UIManager", "operation": "StartGame"}]}]},
      {"name": "Counter", "scale": [0.8, 0.8, 0.8],
       "components": [{"type": "RectTransform", "anchoredPosition": [70, 300]},
        {"type": "RichTextLabel"}]},
      {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]},
      {"name": "Stick", "components": [{"type": "RectTransform"}, {"type": "Joystick"}]},
      {"name": "EndPanel", "active": false, "scale": [0.5, 0.5, 0.5],
       "components": [{"type": "RectTransform", "sizeDelta": [900, 1200]}, {"type": "Image"}],
       "children": [
        {"name": "Title", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]},
        {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]},
        {"name": "Wheel", "components": [{"type": "RectTransform"},
          {"type": "AdWheel", "arrowTransform": "/Canvas/EndPanel/Wheel/Arrow",
           "coinsText": "/Canvas/EndPanel/Wheel/Amount"}],
         "children": [{"name": "Arrow", "components": [{"type": "RectTransform"}]},
                      {"name": "Amount", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]}]},
        {"name": "Nothanks", "active": false, "components": [
          {"type": "RectTransform", "anchoredPosition": [0, -500], "sizeDelta": [400, 120]}, {"type": "Image"},
          {"type": "Button", "onClick": [{"target": "/Canvas:UIManager", "operation": "RestartLevel"}]}]}]}]},
    {"name": "StartCam", "components": [{"type": "VirtualCamera", "priority": 20}]},
    {"name": "FollowCam", "tag": "FollowCam", "components": [{"type": "VirtualCamera"}]},
    {"name": "WonCam", "tag": "WonCam", "components": [{"type": "VirtualCamera", "priority": 1}]},
)" + TestPlayerObjects() +
         enemies + R"(
  ]})";
}

}  // namespace game::testing
