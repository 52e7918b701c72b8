// The on-screen "video" panel of the local service: shown while a video runs, counting down, closed by its
// control (a skip before the end), hidden at the end.
#include "engine/ads/ad_video_panel.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ads/ads_service.h"
#include "engine/ui/text_label.h"
#include "engine/ui/ui_driver.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

// Drives the video panel through a real world: the fixture loads a video, a test shows it, and
// frames then move service and panel on together. The panel is read back by object path, while the
// Watcher keeps the last outcome the service reported. Installing, initialising and loading come
// before a show.
class Watcher : public AdsShowListener {
 public:
  void OnAdShowFailed(const std::string&, AdsShowError, const std::string&) override { last = "failed"; }
  void OnAdShowStart(const std::string&) override {}
  void OnAdShowClick(const std::string&) override {}
  void OnAdShowComplete(const std::string&, AdsShowCompletionState s) override {
    last = AdsCompletionName(s);
  }
  std::string last;
};

class Loaded : public AdsLoadListener, public AdsInitializationListener {
 public:
  void OnInitializationComplete() override {}
  void OnInitializationFailed(AdsInitializationError, const std::string&) override {}
  void OnAdLoaded(const std::string&) override {}
  void OnAdLoadFailed(const std::string&, AdsLoadError, const std::string&) override {}
};

// A world with the panel installed and a video loaded, ready to show.
class AdVideoPanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallAdVideoPanel(w);
    ads.Initialize("game", true, &loaded);
    ads.Load("Rewarded", &loaded);
    // Listener calls arrive in a later frame, so the load needs frames to land; a failed assertion
    // here keeps the test body from running.
    run.Frames(3);
    ASSERT_TRUE(ads.IsLoaded("Rewarded"));
  }
  testing::SceneRunner run;
  World& w = run.GetWorld();
  AdsService& ads = w.System<AdsService>();
  Loaded loaded;
  Watcher watcher;
};

TEST_F(AdVideoPanelTest, ShowsCountsDownAndClosesAsASkip) {
  ads.Show("Rewarded", &watcher);
  run.Frames(2);
  SceneObject* panel = w.FindByPath("/AdVideoPanel");
  ASSERT_NE(panel, nullptr);
  EXPECT_TRUE(panel->ActiveInHierarchy());
  auto* countdown = w.FindByPath("/AdVideoPanel/Video/Countdown")->GetComponent<TextLabel>();
  EXPECT_EQ(countdown->Text(), "Reward in 3");
  // A step of 1.2 s moves the number from 3 to 2 and leaves time on the video, so the tap below
  // comes before the end.
  run.AdvanceSeconds(1.2);
  EXPECT_EQ(countdown->Text(), "Reward in 2");

  UiDriver ui(w);
  EXPECT_TRUE(ui.Tap("/AdVideoPanel/Video/Close"));
  run.Frames(3);
  EXPECT_EQ(watcher.last, "skipped");
  EXPECT_FALSE(panel->ActiveInHierarchy());
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST_F(AdVideoPanelTest, HidesWhenTheVideoCompletes) {
  ads.Show("Rewarded", &watcher);
  run.AdvanceSeconds(ads.showSeconds + 0.2);
  EXPECT_EQ(watcher.last, "completed");
  // The hidden panel is still found by its path, because it is made inactive, not destroyed.
  EXPECT_FALSE(w.FindByPath("/AdVideoPanel")->ActiveInHierarchy());
}

}  // namespace
}  // namespace engine
