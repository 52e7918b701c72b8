// The local rewarded-video service: listener calls arrive in a later frame, never inside the call; each
// outcome reaches the right listener once; failures carry the unit, the error kind and a message; calls to a
// listener that is gone are dropped.
#include "engine/ads/ads_service.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/type_registry.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

// Checks the rewarded-video service from request to answer. A test asks the service for something,
// runs frames, and compares the text record the probe wrote with the exact calls expected. The
// probe is built by the scene from its registered type name, so registration comes before the
// scene runner. Two more recorders stand beside it: an observer that logs requests and results,
// and a presenter that logs the panel going on and off. The record is shared by all probes and
// emptied as it is read, so the checks depend on their order.
constexpr const char* kUnit = "Rewarded_Android";

// Kept outside the probe so that it can still be read after a new scene has destroyed the
// listener.
std::vector<std::string> gCalls;  // every listener call, as "what:unit:detail"

// A listener component like the game's: records each call; optionally asks again at once, as the game does.
class AdsProbe : public Component,
                 public AdsInitializationListener,
                 public AdsLoadListener,
                 public AdsShowListener {
 public:
  bool reloadOnLoadFailure = false;

  void OnInitializationComplete() override { gCalls.push_back("init"); }
  void OnInitializationFailed(AdsInitializationError e, const std::string& message) override {
    gCalls.push_back(std::string("initfailed:") + AdsErrorName(e) + ":" + message);
  }
  void OnAdLoaded(const std::string& unit) override { gCalls.push_back("loaded:" + unit); }
  void OnAdLoadFailed(const std::string& unit, AdsLoadError e, const std::string& message) override {
    gCalls.push_back("loadfailed:" + unit + ":" + AdsErrorName(e) + ":" + message);
    // Asks from inside the service's own callback, so the new request has to wait for a later
    // frame, or the two would call each other without end.
    if (reloadOnLoadFailure) Service().Load(unit, this);
  }
  void OnAdShowFailed(const std::string& unit, AdsShowError e, const std::string&) override {
    // The message is left out of the record, so a failed show reads like
    // "showfailed:Other:NotReady", while a failed load also ends in its text.
    gCalls.push_back("showfailed:" + unit + ":" + AdsErrorName(e));
  }
  void OnAdShowStart(const std::string& unit) override { gCalls.push_back("start:" + unit); }
  void OnAdShowClick(const std::string& unit) override { gCalls.push_back("click:" + unit); }
  void OnAdShowComplete(const std::string& unit, AdsShowCompletionState s) override {
    gCalls.push_back("complete:" + unit + ":" + AdsCompletionName(s));
  }
  AdsService& Service() { return GetWorld().System<AdsService>(); }
};

class Events : public AdsObserver {
 public:
  void OnAdEvent(const AdEvent& e) override { log.push_back(e.what + " " + e.unit + " " + e.state); }
  std::vector<std::string> log;
};

class Presenter : public AdPresenter {
 public:
  explicit Presenter(std::vector<std::string>& log) : log_(log) {}
  void OnVideoStarted(AdsService&, const AdShowing& s) override { log_.push_back("panel on " + s.unitId); }
  void OnVideoEnded(AdsService&, const AdShowing&, AdsShowCompletionState st) override {
    log_.push_back(std::string("panel off ") + AdsCompletionName(st));
  }

 private:
  // The service owns the presenter, so the lines go to a vector the test holds and can read
  // directly. That vector must live as long as videos may start or end.
  std::vector<std::string>& log_;
};

using Calls = std::vector<std::string>;

class AdsServiceTest : public ::testing::Test {
 protected:
  // Returns a value only so that it can run as a member initialiser, ahead of the scene. It also
  // clears what an earlier test left in the shared record.
  static bool RegisterProbe() {
    TypeRegistry::Global()
        .Register<AdsProbe>("AdsProbe")
        .Field("reloadOnLoadFailure", &AdsProbe::reloadOnLoadFailure);
    gCalls.clear();
    return true;
  }
  // Hands over the record and leaves it empty, so the next check sees only calls made since this
  // one.
  Calls Take() { return std::exchange(gCalls, {}); }

  bool registered = RegisterProbe();  // before the scene that names the probe
  testing::SceneRunner run{R"({"objects": [{"name": "Ads", "components": [{"type": "AdsProbe"}]}]})"};
  AdsProbe* probe = run.Get<AdsProbe>("/Ads");
  AdsService& ads = run.GetWorld().System<AdsService>();

  // Initialised and loaded, with every call taken.
  void Ready() {
    ads.Initialize("1234567", true, probe);
    ads.Load(kUnit, probe);
    // One frame delivers both answers, in the order the requests were made.
    run.Frames(1);
    ASSERT_EQ(Take(), (Calls{"init", std::string("loaded:") + kUnit}));
  }
};

TEST_F(AdsServiceTest, ListenersNeverRunInsideTheCallOnlyInALaterFrame) {
  ads.Initialize("1234567", true, probe);
  ads.Load(kUnit, probe);  // allowed while the initialisation is on its way
  EXPECT_EQ(Take(), Calls{});
  EXPECT_FALSE(ads.IsInitialized());
  run.Frames(1);
  EXPECT_TRUE(ads.IsInitialized());
  EXPECT_TRUE(ads.IsLoaded(kUnit));
  EXPECT_EQ(Take(), (Calls{"init", std::string("loaded:") + kUnit}));

  ads.Show(kUnit, probe);
  EXPECT_EQ(Take(), Calls{});
  run.Frames(1);
  EXPECT_EQ(Take(), Calls{std::string("start:") + kUnit});

  // The game's retry: a listener that loads again inside its failure call hears once per frame, not in a
  // loop.
  probe->reloadOnLoadFailure = true;
  ads.SetOutcome(AdOutcome::FailLoad);
  ads.Load(kUnit, probe);
  run.Frames(3);
  // Frame 1 delivers the first failure, whose handler loads again; frames 2 and 3 do the same.
  // That makes three calls, with the request made in the third still pending.
  EXPECT_EQ(Take().size(), 3u);
  EXPECT_EQ(ads.PendingCalls(), 1u);
}

TEST_F(AdsServiceTest, EachOutcomeReachesTheRightListenerOnce) {
  const std::string u = kUnit;
  struct Case {
    const char* what;
    AdOutcome outcome;
    bool closeEarly;  // the player closes the video 1 s in
    Calls expected;
  } cases[] = {
      {"watched to the end", AdOutcome::Complete, false, {"start:" + u, "complete:" + u + ":completed"}},
      {"closed by the player", AdOutcome::Complete, true, {"start:" + u, "complete:" + u + ":skipped"}},
      {"skipped by the outcome", AdOutcome::Skip, false, {"start:" + u, "complete:" + u + ":skipped"}},
      {"unknown ending", AdOutcome::Unknown, false, {"start:" + u, "complete:" + u + ":unknown"}},
      {"the show fails", AdOutcome::FailShow, false, {"showfailed:" + u + ":VideoPlayerError"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Ready();
    // Set after Ready, whose own load has to succeed first.
    ads.SetNextOutcome(c.outcome);
    ads.Show(kUnit, probe);
    if (c.closeEarly) {
      run.AdvanceSeconds(1.0);
      ads.Close();
    }
    // Waits past the full length even when the video was closed after 1 s, so a second completion
    // arriving at the normal end would show up in the record.
    run.AdvanceSeconds(ads.showSeconds + 1);
    EXPECT_EQ(Take(), c.expected);
    EXPECT_FALSE(ads.Showing().has_value());
    EXPECT_FALSE(ads.IsLoaded(kUnit)) << "a shown or failed unit is loaded again before its next show";
    ads.Load(kUnit, probe);
    run.Frames(1);
    // Throws away the answer to the load, because Ready compares the whole record in the next row.
    Take();
  }
}

TEST_F(AdsServiceTest, FailuresReportTheUnitTheErrorKindAndAMessage) {
  struct Case {
    const char* what;
    bool initialise;
    std::string unit;
    std::string expected;  // the start of the one call
  } cases[] = {
      {"no fill", true, kUnit, std::string("loadfailed:") + kUnit + ":NoFill:no video to fill unit " + kUnit},
      {"not initialised", false, kUnit,
       std::string("loadfailed:") + kUnit + ":NotInitialized:the service is not"},
      {"empty unit", true, "", "loadfailed::InvalidArgument:the unit identifier is empty"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A world of its own for each row: the service stays initialised once it has been, and one row
    // needs it not to be.
    testing::SceneRunner fresh(R"({"objects": [{"name": "Ads", "components": [{"type": "AdsProbe"}]}]})");
    AdsProbe* p = fresh.Get<AdsProbe>("/Ads");
    AdsService& service = fresh.GetWorld().System<AdsService>();
    if (c.initialise) service.Initialize("1234567", true, p);
    service.SetNextOutcome(AdOutcome::FailLoad);
    service.Load(c.unit, p);
    fresh.Frames(2);
    Calls calls = Take();
    // Initialize was called before Load, so its answer is the first entry.
    if (c.initialise) calls.erase(calls.begin());  // "init"
    ASSERT_EQ(calls.size(), 1u);
    // Searching backwards from position 0 can match only at the start, which makes this a prefix
    // test; the rest of the message is free to change.
    EXPECT_EQ(calls[0].rfind(c.expected, 0), 0u) << calls[0];
  }
  // Other refusals: an empty game identifier; a show of a unit that is not loaded, or while one shows.
  ads.Initialize("", true, probe);
  run.Frames(1);
  EXPECT_EQ(Take(), Calls{"initfailed:InvalidArgument:the game identifier is empty"});
  Ready();
  // Three requests in one frame: "Other" was not loaded, the second starts the video, and the
  // third finds it running. The answers keep that order.
  ads.Show("Other", probe);
  ads.Show(kUnit, probe);
  ads.Show(kUnit, probe);
  run.Frames(1);
  EXPECT_EQ(Take(), (Calls{"showfailed:Other:NotReady", std::string("start:") + kUnit,
                           std::string("showfailed:") + kUnit + ":AlreadyShowing"}));
}

TEST_F(AdsServiceTest, CallsToAListenerThatIsGoneAreDroppedAndTheServiceOutlivesTheScene) {
  Ready();
  ads.Show(kUnit, probe);
  // Delivers the start call while the probe still exists, so only the completion is left to be
  // dropped.
  run.Frames(1);
  Take();
  // A new scene: the listener is destroyed mid-video; the video ends without calling it.
  ASSERT_TRUE(run.GetWorld().LoadSceneText(R"({"objects": []})").Ok());
  run.AdvanceSeconds(ads.showSeconds + 1);
  EXPECT_EQ(Take(), Calls{});
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
  EXPECT_TRUE(run.Log().Contains(LogLevel::Message, "OnAdShowComplete dropped"));
  EXPECT_TRUE(ads.IsInitialized()) << "the service is the world's, not the scene's";
  // The same address shows that the service was kept through the scene change, not built anew.
  EXPECT_EQ(&run.GetWorld().System<AdsService>(), &ads);
}

TEST_F(AdsServiceTest, TheVideoPanelCountsDownTakesClicksAndTellsTheTrace) {
  std::vector<std::string> panel;
  ads.SetPresenter(std::make_unique<Presenter>(panel));
  Events events;
  // Added before Ready so that the log also holds the initialisation and the load.
  ads.AddObserver(&events);
  Ready();
  ads.Show(kUnit, probe);
  run.Frames(1);
  ASSERT_TRUE(ads.Showing().has_value());
  EXPECT_EQ(ads.Showing()->unitId, kUnit);
  EXPECT_EQ(ads.Showing()->rewardMessage, ads.rewardMessage);
  EXPECT_TRUE(ads.Showing()->testMode);
  EXPECT_EQ(panel, Calls{std::string("panel on ") + kUnit});
  run.AdvanceSeconds(1.0);
  EXPECT_NEAR(ads.Showing()->secondsLeft, ads.showSeconds - 1.0, 0.05);
  ads.Click();
  // One second has already run, so a further full length surely passes the end.
  run.AdvanceSeconds(ads.showSeconds);
  // The observer is a local of this test while the service lives on in the fixture, so it has to
  // be taken off before it goes out of scope.
  ads.RemoveObserver(&events);

  EXPECT_EQ(panel, (Calls{std::string("panel on ") + kUnit, "panel off completed"}));
  EXPECT_EQ(Take(), (Calls{std::string("start:") + kUnit, std::string("click:") + kUnit,
                           std::string("complete:") + kUnit + ":completed"}));
  const std::string u = kUnit;
  // Ready makes both requests before a frame runs, so "load requested" stands ahead of "init
  // complete".
  EXPECT_EQ(events.log, (Calls{"init 1234567 test", "load " + u + " requested", "init 1234567 complete",
                               "loaded " + u + " ready", "show " + u + " started", "show " + u + " clicked",
                               "complete " + u + " completed"}));
}

}  // namespace
}  // namespace engine
