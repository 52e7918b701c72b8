/*
 * Simulates a rewarded-video service locally, with timers and chosen outcomes. Initialize, Load
 * and Show check their request, then queue a closure in pending_; OnInput advances the running
 * video and runs the closures that are due. Those closures change the state, tell the observers
 * through Emit and then the listener through Deliver. A unit goes from loaded_ to showPending_ to
 * showing_, and End clears it. Load may be asked while initialisation is still pending, but Show
 * needs a finished initialisation and a loaded unit.
 */
#include "engine/ads/ads_service.h"

#include <algorithm>
#include <utility>

#include "engine/base/log.h"
#include "engine/core/component.h"
#include "engine/core/world.h"

namespace engine {

const char* AdOutcomeName(AdOutcome outcome) {
  switch (outcome) {
    case AdOutcome::Complete:
      return "complete";
    case AdOutcome::Skip:
      return "skip";
    case AdOutcome::Unknown:
      return "unknown";
    case AdOutcome::FailLoad:
      return "fail-load";
    case AdOutcome::FailShow:
      return "fail-show";
  }
  return "complete";
}

// Compares against AdOutcomeName, so the two stay inverse and case matters. A new outcome must
// join this list to be parsed; an unmatched name gives nullopt.
std::optional<AdOutcome> ParseAdOutcome(std::string_view name) {
  for (AdOutcome o :
       {AdOutcome::Complete, AdOutcome::Skip, AdOutcome::Unknown, AdOutcome::FailLoad, AdOutcome::FailShow}) {
    if (name == AdOutcomeName(o)) return o;
  }
  return std::nullopt;
}

template <class L>
AdsService::Handle<L> AdsService::Handle<L>::Of(L* l) {
  // Records the object's id beside the pointer, because the answer comes frames later and the
  // listener may be destroyed by then. A null listener gives an empty handle.
  Handle h;
  h.listener = l;
  if (const auto* object = dynamic_cast<const EngineObject*>(l)) h.owner = object->Id();
  return h;
}

template <class L>
L* AdsService::Handle<L>::Get() const {
  if (listener == nullptr) return nullptr;
  // Looks the id up before the pointer is used. A listener that is no EngineObject has no id to
  // check, so its owner must keep it alive until its calls have arrived.
  if (!owner.IsNone() && ResolveObject(owner) == nullptr) return nullptr;
  return listener;
}

// Starts with the do-nothing presenter, and SetPresenter never stores null, so presenter_ can be
// called without a check.
AdsService::AdsService(World& world) : EngineSystem(world), presenter_(std::make_unique<AdPresenter>()) {}

AdsService::~AdsService() = default;

double AdsService::Now() const { return GetWorld().UnscaledTime(); }

void AdsService::Queue(std::function<void()> run, double delay) {
  // Keeps both the due time and the frame of the request. With no delay, a call queued in frame 10
  // is due at once but runs in frame 11 at the earliest; a negative delay counts as 0.
  pending_.push_back({Now() + std::max(0.0, delay), GetWorld().FrameCount(), std::move(run)});
}

template <class L, class F>
void AdsService::Deliver(const Handle<L>& handle, const char* callback, F&& call) {
  // Resolved at delivery, not at request. A request made without a listener passes silently; one
  // whose listener has since gone is logged.
  L* listener = handle.Get();
  if (listener == nullptr) {
    if (handle.listener != nullptr) LogMessage("Ads: ", callback, " dropped, its listener is gone");
    return;
  }
  // The cast gives null for a listener that is not a Component, so Guard then gets no component.
  GetWorld().Guard(dynamic_cast<Component*>(listener), callback, [&] { call(*listener); });
}

void AdsService::Emit(std::string what, std::string unit, std::string state) {
  const AdEvent event{std::move(what), std::move(unit), std::move(state)};
  // Goes by index and rereads the size, so an observer may add another from inside OnAdEvent
  // without breaking the loop.
  for (std::size_t i = 0; i < observers_.size(); ++i) observers_[i]->OnAdEvent(event);
}

// ---- initialise, load, show
// -----------------------------------------------------------------------------------

void AdsService::Initialize(const std::string& gameId, bool testMode, AdsInitializationListener* listener) {
  // Observers hear of the request at once, even if it is refused below; the outcome follows from
  // the queue.
  Emit("init", gameId, testMode ? "test" : "live");
  const Handle<AdsInitializationListener> handle = Handle<AdsInitializationListener>::Of(listener);
  auto fail = [this, handle, gameId](AdsInitializationError error, std::string message) {
    Queue([this, handle, gameId, error, message] {
      Emit("fail", gameId, std::string("init ") + AdsErrorName(error));
      Deliver(handle, "OnInitializationFailed",
              [&](AdsInitializationListener& l) { l.OnInitializationFailed(error, message); });
    });
  };
  if (!supported) return fail(AdsInitializationError::NotSupported, "rewarded videos are not supported here");
  if (gameId.empty()) return fail(AdsInitializationError::InvalidArgument, "the game identifier is empty");
  // A repeat with the same identifier passes and gets its own completion, but the first call's
  // test mode stays in force.
  if (init_ != InitState::None && gameId != gameId_) {
    return fail(AdsInitializationError::InvalidArgument,
                "already initialised with game identifier " + gameId_);
  }
  if (init_ == InitState::None) {
    init_ = InitState::Initializing;
    gameId_ = gameId;
    testMode_ = testMode;
  }
  Queue([this, handle, gameId] {
    init_ = InitState::Initialized;
    Emit("init", gameId, "complete");
    Deliver(handle, "OnInitializationComplete",
            [](AdsInitializationListener& l) { l.OnInitializationComplete(); });
  });
}

void AdsService::Load(const std::string& unitId, AdsLoadListener* listener) {
  Emit("load", unitId, "requested");
  const Handle<AdsLoadListener> handle = Handle<AdsLoadListener>::Of(listener);
  // Unlike the one in Initialize, this reports directly, so it must be called only from a queued
  // closure.
  auto fail = [this, handle, unitId](AdsLoadError error, std::string message) {
    Emit("fail", unitId, std::string("load ") + AdsErrorName(error));
    Deliver(handle, "OnAdLoadFailed", [&](AdsLoadListener& l) { l.OnAdLoadFailed(unitId, error, message); });
  };
  // The checks run in order, so a one-time load failure is used up only by a load that passes the
  // first two. The exchange stands before the standing outcome and therefore clears the flag even
  // when both ask for a failure.
  std::optional<std::pair<AdsLoadError, std::string>> error;
  if (init_ == InitState::None) {
    error = {AdsLoadError::NotInitialized, "the service is not initialised"};
  } else if (unitId.empty()) {
    error = {AdsLoadError::InvalidArgument, "the unit identifier is empty"};
  } else if (std::exchange(nextLoadFails_, false) || standing_ == AdOutcome::FailLoad) {
    error = {AdsLoadError::NoFill, "no video to fill unit " + unitId + " (local service outcome)"};
  }
  if (error) {
    // A refusal is queued without loadSeconds, so it can arrive before the answer to an earlier
    // load.
    Queue([fail, error] { fail(error->first, error->second); });
    return;
  }
  Queue(
      [this, handle, unitId, fail] {
        // Not initialised yet at delivery: the initialisation it waited for did not complete.
        if (init_ != InitState::Initialized)
          return fail(AdsLoadError::NotInitialized, "the service is not initialised");
        loaded_.insert(unitId);
        Emit("loaded", unitId, "ready");
        Deliver(handle, "OnAdLoaded", [&](AdsLoadListener& l) { l.OnAdLoaded(unitId); });
      },
      loadSeconds);
}

void AdsService::Show(const std::string& unitId, AdsShowListener* listener) {
  const Handle<AdsShowListener> handle = Handle<AdsShowListener>::Of(listener);
  std::optional<std::pair<AdsShowError, std::string>> error;
  // A standing FailLoad concerns loads only, so a unit loaded before it was set still plays to
  // completion.
  AdOutcome outcome = standing_ == AdOutcome::FailLoad ? AdOutcome::Complete : standing_;
  // The one-time outcome overrides the standing one and is spent by this call, even if a check
  // below refuses the show.
  if (nextShow_) outcome = *std::exchange(nextShow_, std::nullopt);
  if (init_ != InitState::Initialized) {
    error = {AdsShowError::NotInitialized, "the service is not initialised"};
  } else if (unitId.empty()) {
    error = {AdsShowError::InvalidArgument, "the unit identifier is empty"};
  } else if (showing_ || showPending_) {
    error = {AdsShowError::AlreadyShowing, "a video is already showing"};
  } else if (!IsLoaded(unitId)) {
    error = {AdsShowError::NotReady, "unit " + unitId + " is not loaded"};
  } else if (outcome == AdOutcome::FailShow) {
    error = {AdsShowError::VideoPlayerError, "the video could not be played (local service outcome)"};
  }
  if (error) {
    if (error->first == AdsShowError::VideoPlayerError) loaded_.erase(unitId);  // the video it had is spent
    Queue([this, handle, unitId, error] {
      Emit("fail", unitId, std::string("show ") + AdsErrorName(error->first));
      Deliver(handle, "OnAdShowFailed",
              [&](AdsShowListener& l) { l.OnAdShowFailed(unitId, error->first, error->second); });
    });
    return;
  }
  // The video is spent on acceptance, so the next show of this unit needs a new load. showPending_
  // covers the gap until the start: of two shows asked in one frame, the second gets
  // AlreadyShowing.
  loaded_.erase(unitId);
  showPending_ = true;
  Queue([this, handle, unitId, outcome] {
    showPending_ = false;
    // The state is complete before the presenter runs, since its hook may read Showing(). Length
    // and message are taken now, not when Show was called.
    showing_ = AdShowing{unitId, showSeconds, showSeconds, rewardMessage, testMode_};
    showStart_ = Now();
    showOutcome_ = outcome;
    showListener_ = handle;
    presenter_->OnVideoStarted(*this, *showing_);
    Emit("show", unitId, "started");
    Deliver(handle, "OnAdShowStart", [&](AdsShowListener& l) { l.OnAdShowStart(unitId); });
  });
}

// ---- the video
// ------------------------------------------------------------------------------------------------

void AdsService::Tick() {
  if (!showing_) return;
  // Worked out afresh from the start time, so frame lengths don't add up to an error: 2 s into a 5
  // s video leaves 3.
  const double elapsed = Now() - showStart_;
  showing_->secondsLeft = std::max(0.0, showing_->length - elapsed);
  // Skips only while time is left; if skipAfterSeconds is no shorter than the video, it completes
  // instead.
  if (showOutcome_ == AdOutcome::Skip && elapsed >= skipAfterSeconds && showing_->secondsLeft > 0) {
    End(AdsShowCompletionState::Skipped);
  } else if (showing_->secondsLeft <= 0) {
    End(showOutcome_ == AdOutcome::Unknown ? AdsShowCompletionState::Unknown
                                           : AdsShowCompletionState::Completed);
  }
}

void AdsService::End(AdsShowCompletionState state) {
  // Needs a running video. The copies are taken first because the state is cleared before the
  // presenter's hook, which therefore finds nothing showing, while the queued completion still
  // needs the unit and listener.
  const AdShowing ended = *showing_;
  const Handle<AdsShowListener> handle = showListener_;
  showing_.reset();
  showListener_ = {};
  presenter_->OnVideoEnded(*this, ended, state);
  Queue([this, handle, unit = ended.unitId, state] {
    Emit("complete", unit, AdsCompletionName(state));
    Deliver(handle, "OnAdShowComplete", [&](AdsShowListener& l) { l.OnAdShowComplete(unit, state); });
  });
}

void AdsService::Close() {
  if (!showing_) return;
  Tick();  // the countdown as of now: a close after the end is no skip
  // Tick may already have ended the video, so this second check prevents ending it twice.
  if (showing_) End(AdsShowCompletionState::Skipped);
}

void AdsService::Click() {
  if (!showing_) return;
  // Copies the listener and unit, so the click still arrives if the video ends before delivery.
  Queue([this, handle = showListener_, unit = showing_->unitId] {
    Emit("show", unit, "clicked");
    Deliver(handle, "OnAdShowClick", [&](AdsShowListener& l) { l.OnAdShowClick(unit); });
  });
}

// ---- settings, observers, the frame
// ------------------------------------------------------------------------------

void AdsService::SetNextOutcome(AdOutcome outcome) {
  // Loads and shows have separate one-time slots, so a failing load and a show outcome can be
  // armed together. A second show outcome replaces the first.
  if (outcome == AdOutcome::FailLoad) {
    nextLoadFails_ = true;
  } else {
    nextShow_ = outcome;
  }
}

void AdsService::SetPresenter(std::unique_ptr<AdPresenter> presenter) {
  // Null brings back the presenter that shows nothing.
  presenter_ = presenter != nullptr ? std::move(presenter) : std::make_unique<AdPresenter>();
}

void AdsService::AddObserver(AdsObserver* observer) {
  // Ignores null and duplicates. The service holds plain pointers, so an observer must be removed
  // before it is destroyed.
  if (observer != nullptr && std::find(observers_.begin(), observers_.end(), observer) == observers_.end()) {
    observers_.push_back(observer);
  }
}

void AdsService::RemoveObserver(AdsObserver* observer) { std::erase(observers_, observer); }

void AdsService::OnInput() {
  // Runs before the queue is read; a video that ends here reports its completion in a later frame.
  Tick();
  // Calls queued during this pass (a listener that asks again at once) wait for the next frame.
  const std::uint64_t frame = GetWorld().FrameCount();
  const double now = Now();
  // Due calls are moved out before any runs, because a call may queue more and so change pending_
  // during the walk.
  std::vector<PendingCall> due;
  for (auto it = pending_.begin(); it != pending_.end();) {
    if (it->frame < frame && it->due <= now) {
      due.push_back(std::move(*it));
      it = pending_.erase(it);
    } else {
      ++it;
    }
  }
  // Runs in the order of queuing, so an initialisation and a later load that fall due together
  // find the service initialised.
  for (PendingCall& call : due) call.run();
}

}  // namespace engine
