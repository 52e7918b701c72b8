#pragma once
// A tiny level with the reward wheel, the screen controller, sounds and the rewarded-video components, loaded
// from a file in the build list so that RestartLevel really reloads it.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/ads/ads_service.h"
#include "engine/scene/content.h"
#include "game/progression/ad_wheel.h"
#include "game/progression/rewarded_ads.h"
#include "tests/game/game_runner.h"
#include "tests/support/temp_dir.h"

namespace game::testing {

// The wheel with its arrow and label, the screen controller with one coin label, the service's start-up
// (kept across loads) and the video component on a level object. "speed" 0 keeps the arrow at 0.
constexpr const char* kAdsLevel = R"({"objects": [
  {"name": "Sound", "components": [{"type": "AudioSource", "playOnAwake": false},
                                   {"type": "SoundManager", "ButtonSound": "ButtonSound"}]},
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]},
    {"name": "Counter", "components": [{"type": "RectTransform"}]},
    {"name": "Wheel", "components": [{"type": "RectTransform"},
        {"type": "AdWheel", "arrowTransform": "/Canvas/Wheel/Arrow", "coinsText": "/Canvas/Wheel/Amount"}],
     "children": [
      {"name": "Arrow", "components": [{"type": "RectTransform"}]},
      {"name": "Amount", "components": [{"type": "RectTransform"}, {"type": "TextLabel"}]}]}]},
  {"name": "UI", "components": [{"type": "UIManager", "AllCoinsText": ["/Canvas/Coins"],
                                "DeathCounter": "/Canvas/Counter"}]},
  {"name": "Ads", "components": [{"type": "AdsInit", "_androidGameId": "1234567"}]},
  {"name": "Video", "components": [{"type": "RewardedAds"}]}
]})";

/// Counts what the rewarded-video service was asked and told (its trace events, "what state").
class AdEvents : public engine::AdsObserver {
 public:
  explicit AdEvents(engine::AdsService& ads) : ads_(ads) { ads_.AddObserver(this); }
  ~AdEvents() override { ads_.RemoveObserver(this); }
  AdEvents(const AdEvents&) = delete;
  AdEvents& operator=(const AdEvents&) = delete;
  void OnAdEvent(const engine::AdEvent& e) override { log.push_back(e.what + " " + e.state); }
  [[nodiscard]] int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& e : log) n += e == event ? 1 : 0;
    return n;
  }
  std::vector<std::string> log;

 private:
  engine::AdsService& ads_;
};

class AdsLevel {
 public:
  explicit AdsLevel(const std::string& sceneJson = kAdsLevel) {
    const std::string path = dir_.File("ads_level.json");
    std::ofstream(path) << sceneJson;
    content_.SetBuildList({{"AdsLevel", path, 0}});
    run.GetWorld().SetContent(&content_);
    // First frames: the first video is loaded, the service initialised.
    EXPECT_TRUE(run.LoadLevel("AdsLevel"));
  }

  [[nodiscard]] engine::AdsService& Ads() { return run.GetWorld().System<engine::AdsService>(); }
  [[nodiscard]] AdWheel* Wheel() { return run.Get<AdWheel>("/Canvas/Wheel"); }
  [[nodiscard]] RewardedAds* Video() { return run.Get<RewardedAds>("/Video"); }
  /// Lets a requested video play to its end and its outcome arrive.
  void WatchVideo() { run.AdvanceSeconds(Ads().showSeconds + 0.2); }
  /// The video to its end, then the balance's count-up and, for a paid wheel, the restart.
  void WatchVideoAndPayment() { run.AdvanceSeconds(Ads().showSeconds + 0.2 + AdWheel::kRestartAfterPay); }

 private:
  engine::testing::TempDir dir_;  // the level's file, removed when the test ends
  engine::Content content_{engine::Content::Default().Root()};  // outlives the runner's world

 public:
  GameRunner run;
};

}  // namespace game::testing
