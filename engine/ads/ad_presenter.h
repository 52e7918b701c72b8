#pragma once
// The full-screen "video" of the local rewarded-video service: what is showing, and the hook an on-screen
// panel implements to appear and disappear with it. The default presenter shows nothing (headless runs,
// tests).

#include <string>

#include "engine/ads/ads_listeners.h"

namespace engine {

class AdsService;

/// The video now on screen.
struct AdShowing {
  std::string unitId;
  double length = 0;       ///< s of unscaled time the video lasts
  double secondsLeft = 0;  ///< s, counts down to 0 (the panel's countdown)
  std::string rewardMessage;
  bool testMode = false;  ///< the service was initialised for test videos
};

class AdPresenter {
 public:
  virtual ~AdPresenter() = default;
  /// The video starts: show the panel. Read service.Showing() each frame for the countdown; its close control
  /// calls service.Close() (a skip before the end), a tap on the video service.Click().
  virtual void OnVideoStarted(AdsService& service, const AdShowing& showing) { (void)service, (void)showing; }
  /// The video ended (completed, or skipped by Close): hide the panel.
  virtual void OnVideoEnded(AdsService& service, const AdShowing& showing, AdsShowCompletionState state) {
    (void)service, (void)showing, (void)state;
  }
};

}  // namespace engine
