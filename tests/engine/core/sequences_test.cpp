// Timed sequences and delayed calls owned by components, through the real frame loop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "tests/support/scene_runner.h"

namespace engine {
namespace {

// Ordered log of the steps the sequences reach; SetUp empties it, so each test starts from
// nothing.
std::vector<std::string> gSteps;

// Each sequence logs before and after its waits, so the contents of gSteps tell exactly how far it
// got before it was stopped.
class Blinker : public Component {
 public:
  float interval = 0.5f;  ///< s
  int invoked = 0;

  // Logs first and waits afterwards, so the end comes one full interval after the last blink.
  // Blink(3) at 0.5 s logs at 0, 0.5 and 1.0 s, and "blink done" at 1.5 s. With times at 0 it logs
  // only "blink done".
  Sequence Blink(int times) {
    for (int i = 0; i < times; ++i) {
      gSteps.push_back("blink" + std::to_string(i));
      co_await Seconds{interval};
    }
    gSteps.push_back("blink done");
  }
  // Deactivates its own object in the middle of a step, then reaches the next wait.
  Sequence Vanish() {
    gSteps.push_back("vanish");
    co_await NextFrame{};
    // Deactivation does not cut the running step short: the body carries on to its next co_await,
    // so the following line is still logged and only the wait after it never returns.
    Object().SetActive(false);
    gSteps.push_back("after deactivate");
    co_await Seconds{1};
    gSteps.push_back("never");
  }
  Sequence Outer() {
    gSteps.push_back("outer start");
    // The outer sequence stays suspended until the nested one has finished, so "blink done" is
    // logged before "outer end".
    co_await Blink(2);
    gSteps.push_back("outer end");
  }
  void Ping() { ++invoked; }
};

// Blink and Ping can be called by name; Vanish and Outer are not registered and have to be started
// through StartSequence.
void RegisterTypes() {
  TypeRegistry::Global()
      .Register<Blinker>("Blinker")
      .Field("interval", &Blinker::interval)
      .Operation("Blink", &Blinker::Blink)
      .Operation("Ping", &Blinker::Ping);
}

constexpr const char* kScene = R"({"objects": [{"name": "B", "components": [{"type": "Blinker"}]}]})";

class ComponentSequences : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterTypes();
    gSteps.clear();
  }
  using Steps = std::vector<std::string>;
};

TEST_F(ComponentSequences, WaitsSecondsOfGameTime) {
  testing::SceneRunner run(kScene);
  auto* b = run.Get<Blinker>("/B");
  b->StartSequence(b->Blink(3), "Blink");
  EXPECT_EQ(gSteps, (Steps{"blink0"}));  // first step inside the start
  // The three advances add up to 0.45, 0.55 and 1.55 s, each set 0.05 s off a wake-up at 0.5 or
  // 1.5 s, so rounding of frame times cannot change the result.
  run.AdvanceSeconds(0.45);
  EXPECT_EQ(gSteps.size(), 1u);
  run.AdvanceSeconds(0.1);
  EXPECT_EQ(gSteps, (Steps{"blink0", "blink1"}));
  run.AdvanceSeconds(1.0);
  EXPECT_EQ(gSteps.back(), "blink done");
}

TEST_F(ComponentSequences, NestedSequenceAndStartByName) {
  testing::SceneRunner run(kScene);
  auto* b = run.Get<Blinker>("/B");
  b->StartSequence(b->Outer(), "Outer");
  // Two nested waits of 0.5 s need 1.0 s; the extra 0.1 s is slack for whole frames.
  run.AdvanceSeconds(1.1);
  EXPECT_EQ(gSteps, (Steps{"outer start", "blink0", "blink1", "blink done", "outer end"}));

  gSteps.clear();
  OperationArg two;
  // Becomes the times argument of Blink, so an unstopped run would also log "blink1" and "blink
  // done" within the 2 s below.
  two.value = 2;
  EXPECT_TRUE(CallOperation(*b, "Blink", two));
  EXPECT_EQ(gSteps, (Steps{"blink0"}));
  // A sequence started through its operation is known by the operation's name and can be stopped
  // by it.
  b->StopSequence(std::string_view("Blink"));
  run.AdvanceSeconds(2);
  EXPECT_EQ(gSteps, (Steps{"blink0"}));
}

TEST_F(ComponentSequences, DeactivationEndsSequencesDisablingDoesNot) {
  testing::SceneRunner run(kScene);
  auto* b = run.Get<Blinker>("/B");
  b->StartSequence(b->Blink(10), "Blink");
  b->SetEnabled(false);
  run.AdvanceSeconds(0.55);
  EXPECT_EQ(gSteps.size(), 2u);  // still running while disabled
  // Eight of the ten blinks are still due here, so a sequence that survived or resumed would add
  // steps in the advances that follow.
  b->Object().SetActive(false);
  run.AdvanceSeconds(2);
  EXPECT_EQ(gSteps.size(), 2u);
  b->Object().SetActive(true);
  b->SetEnabled(true);
  run.AdvanceSeconds(2);
  EXPECT_EQ(gSteps.size(), 2u);  // not resumed by reactivation
}

TEST_F(ComponentSequences, StartingOnInactiveObjectIsRefused) {
  testing::SceneRunner run(kScene);
  auto* b = run.Get<Blinker>("/B");
  b->Object().SetActive(false);
  // Calling Blink only creates the sequence; its first step runs inside StartSequence. A refused
  // start therefore leaves gSteps empty, without even "blink0".
  const SequenceHandle h = b->StartSequence(b->Blink(1), "Blink");
  EXPECT_TRUE(h.IsNone());
  EXPECT_TRUE(gSteps.empty());
  EXPECT_TRUE(run.Log().Contains(LogLevel::Warning, "Blink"));
}

TEST_F(ComponentSequences, SequenceDeactivatingItsOwnObjectEndsCleanly) {
  testing::SceneRunner run(kScene);
  auto* b = run.Get<Blinker>("/B");
  b->StartSequence(b->Vanish(), "Vanish");
  // Longer than the 1 s wait in Vanish, so "never" would have been logged had the sequence lived
  // on.
  run.AdvanceSeconds(2);
  EXPECT_EQ(gSteps, (Steps{"vanish", "after deactivate"}));
  EXPECT_FALSE(run.Find("/B")->ActiveSelf());
  EXPECT_EQ(run.ErrorCount(), 0) << run.Log().Dump();
}

TEST_F(ComponentSequences, DestroyEndsSuspendedSequences) {
  testing::SceneRunner run(kScene);
  auto* b = run.Get<Blinker>("/B");
  b->StartSequence(b->Blink(5), "Blink");
  // Blink has already logged "blink0" inside the start, which is the one step counted below. The
  // object goes at the end of a frame, before the first 0.5 s wait is over.
  run.GetWorld().Destroy(&b->Object());
  run.AdvanceSeconds(3);
  EXPECT_EQ(gSteps.size(), 1u);
  EXPECT_EQ(run.GetWorld().Sequences().LiveCount(), 0u);
}

TEST_F(ComponentSequences, DelayedCallsSurviveDeactivationAndEndWithDestruction) {
  testing::SceneRunner run(kScene);
  auto* b = run.Get<Blinker>("/B");
  // Unlike a sequence, a pending call is not tied to the active state: it still fires at 0.5 s on
  // the inactive object, between the checks at 0.45 and 0.55 s.
  b->Invoke("Ping", 0.5);
  EXPECT_TRUE(b->IsInvoking("Ping"));
  b->Object().SetActive(false);
  run.AdvanceSeconds(0.45);
  EXPECT_EQ(b->invoked, 0);
  run.AdvanceSeconds(0.1);
  EXPECT_EQ(b->invoked, 1);
  EXPECT_FALSE(b->IsInvoking("Ping"));

  b->Invoke("Ping", 0.5);
  // The count stays at 1 from the first call, so a cancelled call leaves no trace even after twice
  // its delay.
  b->CancelInvoke("Ping");
  run.AdvanceSeconds(1);
  EXPECT_EQ(b->invoked, 1);

  b->Invoke("Ping", 0.5);
  run.GetWorld().Destroy(&b->Object());
  run.AdvanceSeconds(1);  // no use after free, nothing called (ASan would tell)
  EXPECT_EQ(run.ErrorCount(), 0);

  auto* other = run.GetWorld().CreateObject("C")->AddComponent<Blinker>();
  // The name is looked up when Invoke is called, not when the delay ends: the error is expected
  // with no frame run in between. It has to come after the ErrorCount check above, which expects
  // zero.
  other->Invoke("NoSuchOperation", 0.1);
  EXPECT_TRUE(run.Log().Contains(LogLevel::Error, "NoSuchOperation"));
}

TEST_F(ComponentSequences, TimeScaleZeroHoldsSecondsWaits) {
  testing::SceneRunner run(kScene);
  auto* b = run.Get<Blinker>("/B");
  b->StartSequence(b->Blink(2), "Blink");
  run.GetWorld().SetTimeScale(0);
  // At 1/60 s a frame this is 2 s of unscaled time, four times the interval, and none of it counts
  // towards the wait.
  run.Frames(120);
  EXPECT_EQ(gSteps.size(), 1u);
  run.GetWorld().SetTimeScale(1);
  run.AdvanceSeconds(0.55);
  EXPECT_EQ(gSteps.size(), 2u);
}

}  // namespace
}  // namespace engine
