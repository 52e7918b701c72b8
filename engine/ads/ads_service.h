#pragma once
// The rewarded-video service, local edition: initialise with a game identifier, load a video unit, show it,
// and hear back through listeners (ads_listeners.h). It never touches a network: a "video" is a full-screen
// panel (AdPresenter) that counts down `showSeconds` of unscaled time with a close control (closing early is
// a skip) and a reward message. Tests and scripted runs set how the next request ends (SetNextOutcome).
//
// A World system (world.System<AdsService>()), so it outlives scene loads. Listener calls are queued and
// delivered in step 1 (OnInput) of a later frame, never inside Initialize, Load, Show, Close or Click, and
// each inside the callback boundary of its listener component. A call whose listener component has been
// destroyed is dropped. A listener that is not a component must outlive the calls it asked for.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ads/ad_presenter.h"
#include "engine/ads/ads_listeners.h"
#include "engine/core/engine_system.h"
#include "engine/core/object_id.h"

namespace engine {

/// How the local service ends a request.
enum class AdOutcome {
  Complete,  ///< the video plays to its end
  Skip,      ///< the video is closed `skipAfterSeconds` in
  Unknown,   ///< the video plays to its end and reports an unknown completion
  FailLoad,  ///< the load fails (NoFill)
  FailShow,  ///< the show fails (VideoPlayerError)
};
/// "complete", "skip", "unknown", "fail-load", "fail-show" (the words of scripted runs).
[[nodiscard]] const char* AdOutcomeName(AdOutcome outcome);
[[nodiscard]] std::optional<AdOutcome> ParseAdOutcome(std::string_view name);

/// What the trace writes: what ∈ init, load, loaded, show, complete, fail. Requests are reported at the call
/// (state "requested"; init's state is "test" or "live"); outcomes when their listener call is delivered
/// (init "complete", loaded "ready", show "started" or "clicked", complete "completed"/"skipped"/"unknown",
/// fail
/// "<init|load|show> <error kind>"), also when the listener is gone and the call is dropped.
struct AdEvent {
  std::string what;
  std::string unit;  ///< the unit identifier; the game identifier for init
  std::string state;
};

class AdsObserver {
 public:
  virtual ~AdsObserver() = default;
  /// Must not call the service.
  virtual void OnAdEvent(const AdEvent& event) = 0;
};

class AdsService : public EngineSystem {
 public:
  double showSeconds = 3;       ///< s of unscaled time a video lasts
  double loadSeconds = 0;       ///< s of unscaled time a load takes (0: the next frame)
  double skipAfterSeconds = 1;  ///< s into a video at which the Skip outcome closes it
  bool supported = true;        ///< IsSupported
  std::string rewardMessage = "Watch the whole video to get your reward";

  explicit AdsService(World& world);
  ~AdsService() override;

  // ---- what the game uses --------------------------------------------------------------------------------
  /// Starts the service. An empty identifier fails (InvalidArgument), as does an unsupported device.
  void Initialize(const std::string& gameId, bool testMode, AdsInitializationListener* listener);
  /// True once the initialisation's completion has been delivered.
  [[nodiscard]] bool IsInitialized() const { return init_ == InitState::Initialized; }
  [[nodiscard]] bool IsSupported() const { return supported; }
  /// Loads a unit; allowed while the initialisation is still on its way (the load waits for it).
  void Load(const std::string& unitId, AdsLoadListener* listener);
  /// Shows a loaded unit; a shown unit must be loaded again before its next show.
  void Show(const std::string& unitId, AdsShowListener* listener);

  // ---- the local service
  // -----------------------------------------------------------------------------------
  [[nodiscard]] bool IsLoaded(std::string_view unitId) const {
    return loaded_.count(std::string(unitId)) > 0;
  }
  [[nodiscard]] bool TestMode() const { return testMode_; }
  [[nodiscard]] const std::string& GameId() const { return gameId_; }
  /// The video on screen, if any (its secondsLeft is updated at the start of each frame).
  [[nodiscard]] const std::optional<AdShowing>& Showing() const { return showing_; }
  /// The close control: ends the video now, skipped unless its time was up.
  void Close();
  /// A tap on the video: the show listener hears of the click.
  void Click();
  /// The next load (FailLoad) or the next show (any other outcome) ends this way, once.
  void SetNextOutcome(AdOutcome outcome);
  /// Every later request ends this way, until changed (after a one-off set by SetNextOutcome). Complete at
  /// start.
  void SetOutcome(AdOutcome outcome) { standing_ = outcome; }
  /// Who draws the video; nullptr restores the default, which draws nothing.
  void SetPresenter(std::unique_ptr<AdPresenter> presenter);
  /// Listener calls waiting for delivery.
  [[nodiscard]] std::size_t PendingCalls() const { return pending_.size(); }

  void AddObserver(AdsObserver* observer);
  void RemoveObserver(AdsObserver* observer);

  /// Step 1: the video's countdown, then the listener calls that are due.
  void OnInput() override;

 private:
  enum class InitState { None, Initializing, Initialized };

  // A listener, with the id of its component when it is one: calls to a destroyed component are dropped.
  template <class L>
  struct Handle {
    L* listener = nullptr;
    ObjectId owner;
    [[nodiscard]] static Handle Of(L* l);
    [[nodiscard]] L* Get() const;
  };
  struct PendingCall {
    double due = 0;           ///< s of unscaled time
    std::uint64_t frame = 0;  ///< frame it was queued in: delivered in a later one
    std::function<void()> run;
  };

  void Queue(std::function<void()> run, double delay = 0);
  template <class L, class F>
  void Deliver(const Handle<L>& handle, const char* callback, F&& call);
  void Emit(std::string what, std::string unit, std::string state);
  void Tick();
  void End(AdsShowCompletionState state);
  [[nodiscard]] double Now() const;

  InitState init_ = InitState::None;
  std::string gameId_;
  bool testMode_ = false;
  std::set<std::string> loaded_;
  bool showPending_ = false;  ///< a show was accepted and its start is on its way
  std::optional<AdShowing> showing_;
  double showStart_ = 0;  ///< s of unscaled time
  AdOutcome showOutcome_ = AdOutcome::Complete;
  Handle<AdsShowListener> showListener_;
  bool nextLoadFails_ = false;
  std::optional<AdOutcome> nextShow_;
  AdOutcome standing_ = AdOutcome::Complete;
  std::deque<PendingCall> pending_;
  std::unique_ptr<AdPresenter> presenter_;
  std::vector<AdsObserver*> observers_;
};

}  // namespace engine
