/*
 * Checks at compile time which parameters a sequence may take and what it may await, then starts
 * sequences on a runner, steps the frame loop by hand and compares the recorded text with the
 * expected history. Two signals carry the results: trace entries show which steps ran and in what
 * order, and a count of tokens held in coroutine frames shows when those frames were destroyed.
 * Start runs a sequence up to its first wait at once, and later steps run inside the passes that
 * Frames drives. Sequences are ended by handle, by name, through their owner's state or by
 * destruction, both from outside and from within a running step.
 */
#include "engine/sequence/sequence_runner.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/missing_reference.h"
#include "tests/engine/sequence/sequence_fixture.h"

namespace engine::test {
namespace {

// ---- what compiles ----

struct Bomb {};
static_assert(detail::kParamsByValue<>);
static_assert(detail::kParamsByValue<int, std::string, Bomb*>);
// The language passes a member coroutine's object to the promise as a leading lvalue reference, so
// that one position has to accept a reference to a class. References anywhere else would dangle
// once the caller's arguments are gone.
static_assert(detail::kParamsByValue<Bomb&, int>, "a member coroutine's object");
static_assert(detail::kParamsByValue<const Bomb&, int>, "a const member or a lambda's closure");
static_assert(!detail::kParamsByValue<Bomb&, const std::string&>, "a reference after the object");
static_assert(!detail::kParamsByValue<Bomb&, int&&>);
static_assert(!detail::kParamsByValue<int&>, "a first reference that cannot be an object");
static_assert(!detail::kParamsByValue<Bomb&&>);

// The argument is forwarded with its value category, so Sequence is tested as an rvalue and
// Sequence& as an lvalue. That is how the asserts below can accept the one and refuse the other.
template <class T>
concept Awaitable = requires(Sequence::promise_type& p, T&& value) {
  p.await_transform(std::forward<T>(value));
};
static_assert(Awaitable<Seconds> && Awaitable<NextFrame> && Awaitable<EndOfFrame>);
static_assert(Awaitable<Sequence> && Awaitable<SequenceHandle> && Awaitable<const SequenceHandle&>);
static_assert(!Awaitable<std::suspend_never>, "would suspend behind the scheduler's back");
static_assert(!Awaitable<std::suspend_always>);
static_assert(!Awaitable<Sequence&>, "a child is awaited by value");
static_assert(!Awaitable<double>);

// ---- helpers ----

Sequence Hold([[maybe_unused]] Token token, Trace* trace, std::string name) {
  // Never finishes by itself, so the token goes away only when something destroys the frame. The
  // wait comes before the push, so Start records nothing and the first entry appears in the next
  // frame's pass.
  for (;;) {
    co_await NextFrame{};
    trace->push_back(name);
  }
}

// Records before any wait, so running even the first step would leave a trace entry.
Sequence NotStarted(Trace* trace) {
  trace->push_back("ran");
  co_return;
}

TEST_F(SequenceTest, CallingRunsNothingAndAnUnstartedFrameIsFreed) {
  int live = 0;
  {
    Sequence a = NotStarted(&trace);
    Sequence b = Hold(Token(&live), &trace, "b");
    EXPECT_EQ(live, 1) << "the parameter lives in the frame";
    // The move hands the frame to c and leaves b empty. Leaving the block then frees the frame
    // through c, although no runner ever took it.
    Sequence c = std::move(b);
    EXPECT_TRUE(b.IsEmpty());  // NOLINT(bugprone-use-after-move)
    LogCapture log;
    EXPECT_EQ(runner.Start(std::move(b), "Moved"), SequenceHandle{}) << "an empty sequence does not start";
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Moved"));
  }
  EXPECT_EQ(live, 0);
  EXPECT_TRUE(trace.empty());
  EXPECT_EQ(scheduler.LiveCount(), 0u);
}

TEST_F(SequenceTest, StopByHandleIgnoresStaleForeignAndNone) {
  int live = 0;
  SequenceRunner other;
  other.Attach(&scheduler, nullptr);

  const SequenceHandle a = runner.Start(Hold(Token(&live), &trace, "a"));
  EXPECT_TRUE(runner.IsRunning(a));
  runner.Stop(a);
  EXPECT_FALSE(runner.IsRunning(a));
  EXPECT_EQ(live, 0) << "a suspended frame goes at once when nothing runs";

  // Slot reuse: the old handle must not reach the new sequence.
  const SequenceHandle b = runner.Start(Hold(Token(&live), &trace, "b"));
  // Both runners share one scheduler, so this handle names a live sequence there. Stopping it
  // through the wrong runner must still do nothing.
  const SequenceHandle foreign = other.Start(Hold(Token(&live), &trace, "foreign"));
  EXPECT_NE(a, b);
  runner.Stop(a);
  runner.Stop(SequenceHandle{});
  runner.Stop(foreign);
  EXPECT_FALSE(runner.IsRunning(foreign)) << "IsRunning answers for this owner only";
  EXPECT_TRUE(other.IsRunning(foreign));
  EXPECT_TRUE(runner.IsRunning(b));
  EXPECT_EQ(live, 2);
  Frames(1);
  EXPECT_EQ(trace, (Trace{"b", "foreign"}));
}

// Each row ends the two sequences of one runner while a second runner on the same scheduler keeps
// its own, then tries to start another.
TEST_F(SequenceTest, StopAllDeactivationAndShutdownEndOnlyThisOwner) {
  enum class Op { StopAll, Deactivate, Shutdown };
  struct Case {
    const char* what;
    Op op;
    bool startsAfter;  ///< Start works right after the operation
  };
  const Case cases[] = {
      {"StopAll", Op::StopAll, true},
      {"SetActive(false) refuses until reactivated", Op::Deactivate, false},
      {"Shutdown detaches", Op::Shutdown, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SequenceWorld t;
    int live = 0;
    SequenceRunner other;
    other.Attach(&t.scheduler, nullptr);
    (void)t.runner.Start(Hold(Token(&live), &t.trace, "mine 1"));
    (void)t.runner.Start(Hold(Token(&live), &t.trace, "mine 2"), "Named");
    (void)other.Start(Hold(Token(&live), &t.trace, "other"));
    t.Frames(1);
    t.trace.clear();
    switch (c.op) {
      case Op::StopAll:
        t.runner.StopAll();
        break;
      case Op::Deactivate:
        t.runner.SetActive(false);
        break;
      case Op::Shutdown:
        t.runner.Shutdown();
        break;
    }
    // Three tokens were alive. Both of this owner's frames are gone and the other owner's remains.
    EXPECT_EQ(live, 1);
    EXPECT_EQ(t.runner.Count(), 0u);
    LogCapture log;
    const SequenceHandle again =
        t.runner.Start(Hold(Token(&live), &t.trace, "again"), "FindTargetsWithDelay");
    EXPECT_EQ(again.IsNone(), !c.startsAfter);
    EXPECT_EQ(log.Contains(LogLevel::Warning, "FindTargetsWithDelay"), !c.startsAfter) << log.Dump();
    // Reactivating makes Start work again. The next frame therefore shows "again" from the first
    // attempt after StopAll, from this second one after Deactivate, and not at all after Shutdown.
    if (c.op == Op::Deactivate) {
      t.runner.SetActive(true);
      EXPECT_FALSE(t.runner.Start(Hold(Token(&live), &t.trace, "again"), "Later").IsNone());
    }
    t.Frames(1);
    EXPECT_EQ(t.trace, c.startsAfter || c.op == Op::Deactivate ? (Trace{"other", "again"}) : Trace{"other"});
    // These sequences loop forever, so they are ended here while `live` is still in scope: their
    // tokens decrement it when destroyed.
    other.Shutdown();
    t.runner.Shutdown();
    EXPECT_EQ(live, 0);
    EXPECT_EQ(t.scheduler.LiveCount(), 0u);
  }
}

TEST_F(SequenceTest, StopByNameStopsThatNameOfThisOwnerOnly) {
  SequenceRunner other;
  other.Attach(&scheduler, nullptr);
  int live = 0;
  (void)runner.Start(Hold(Token(&live), &trace, "blast 1"), "Blast");
  (void)runner.Start(Hold(Token(&live), &trace, "fuse"), "Fuse");
  (void)runner.Start(Hold(Token(&live), &trace, "blast 2"), "Blast");
  (void)other.Start(Hold(Token(&live), &trace, "other blast"), "Blast");
  // Two sequences share the name and both must go, leaving two of the four tokens. The unused name
  // on the next line must be a harmless no-op.
  runner.StopByName("Blast");
  runner.StopByName("NeverUsed");
  Frames(1);
  EXPECT_EQ(trace, (Trace{"fuse", "other blast"}));
  EXPECT_EQ(live, 2);
}

// Takes a pointer to the handle because the victim is started after this coroutine is created. The
// handle is read only when the step runs.
Sequence StopsLater(SequenceWorld* t, SequenceHandle* victim) {
  co_await NextFrame{};
  t->trace.push_back("stopper");
  t->runner.Stop(*victim);
}

// Sequences resume in start order, so in frame 1 the stopper runs first and ends the victim, which
// was due in that same pass. The second frame shows that it does not come back later either.
TEST_F(SequenceTest, StoppedDuringAPassIsNotResumedInIt) {
  int live = 0;
  SequenceHandle victim;
  (void)runner.Start(StopsLater(this, &victim));
  victim = runner.Start(Hold(Token(&live), &trace, "victim"));
  Frames(2);
  EXPECT_EQ(trace, Trace{"stopper"});
  EXPECT_EQ(live, 0);
}

// ---- a step that ends its own owner ----

enum class SelfStop { StopAll, Deactivate, Shutdown, StopOwnHandle, DestroyRunner };

// The runner sits behind a pointer so that a step can destroy it while that step's own frame is
// still executing. The Owner itself outlives the step.
struct Owner {
  std::unique_ptr<SequenceRunner> runner = std::make_unique<SequenceRunner>();
  SequenceHandle handle;
};

// Ends its own runner or itself in the middle of a step. Without the first wait this happens
// inside Start, with it inside a frame pass.
Sequence Blast(Owner* owner, SelfStop how, bool firstWaitFrame, Trace* trace, int* live) {
  if (firstWaitFrame) {
    co_await NextFrame{};
  }
  // Created after the optional wait and held in the frame, so a count of 1 after the stop proves
  // that the frame was not destroyed under the running code.
  Token local(live);
  switch (how) {
    case SelfStop::StopAll:
      owner->runner->StopAll();
      break;
    case SelfStop::Deactivate:
      owner->runner->SetActive(false);
      break;
    case SelfStop::Shutdown:
      owner->runner->Shutdown();
      break;
    case SelfStop::StopOwnHandle:
      owner->runner->Stop(owner->handle);
      break;
    case SelfStop::DestroyRunner:
      owner->runner.reset();
      break;
  }
  // The rest of the step still runs, touching only frame locals, until the next co_await, which never
  // returns.
  trace->push_back(*live == 1 ? "rest of step, frame alive" : "frame gone");
  co_await NextFrame{};
  trace->push_back("resumed after stopping");
}

TEST_F(SequenceTest, StepThatEndsItsOwnOwnerEndsCleanly) {
  const SelfStop hows[] = {SelfStop::StopAll, SelfStop::Deactivate, SelfStop::Shutdown,
                           SelfStop::StopOwnHandle, SelfStop::DestroyRunner};
  for (const SelfStop how : hows) {
    for (const bool inPass : {false, true}) {
      SCOPED_TRACE(testing::Message()
                   << "case " << static_cast<int>(how) << (inPass ? " in a pass" : " in Start"));
      SequenceWorld t;
      Owner owner;
      owner.runner->Attach(&t.scheduler, &owner);
      int live = 0;
      if (how == SelfStop::StopOwnHandle && !inPass) continue;  // no handle exists during the first step
      // With inPass false the step runs within this call, so DestroyRunner deletes the runner
      // while its own Start is still on the stack. The handle is assigned only after that step.
      owner.handle = owner.runner->Start(Blast(&owner, how, inPass, &t.trace, &live), "Blast");
      t.Frames(3);
      EXPECT_EQ(t.trace, Trace{"rest of step, frame alive"});
      EXPECT_EQ(live, 0) << "the frame was destroyed once the step was over";
      EXPECT_EQ(t.scheduler.LiveCount(), 0u);
    }
  }
}

// Throws in the same step that ended the owner, before another co_await could finish the sequence
// quietly.
Sequence DeactivateThenReach(SequenceRunner* runner, bool shutdown) {
  co_await NextFrame{};
  if (shutdown) {
    runner->Shutdown();
  } else {
    runner->SetActive(false);
  }
  throw MissingReference("Rigidbody");
}

// The error handler must still get the sequence's name once. It gets the owner pointer after a
// deactivation, but null after a shutdown, when that pointer may dangle.
TEST_F(SequenceTest, ReachingAMissingReferenceAfterDeactivatingItselfIsReported) {
  for (const bool shutdown : {false, true}) {
    SCOPED_TRACE(shutdown ? "shut down: the owner may be gone" : "deactivated: the owner is still there");
    SequenceWorld t;
    std::vector<std::pair<void*, std::string>> reports;
    t.scheduler.SetErrorHandler(
        [&](void* owner, std::string_view name, std::exception_ptr) { reports.emplace_back(owner, name); });
    (void)t.runner.Start(DeactivateThenReach(&t.runner, shutdown), "Blast");
    t.Frames(2);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].first, shutdown ? nullptr : static_cast<void*>(&t));
    EXPECT_EQ(reports[0].second, "Blast");
    EXPECT_EQ(t.scheduler.LiveCount(), 0u);
  }
}

// ---- chains ----

struct Noisy {
  Trace* trace = nullptr;
  std::string name;
  // Runs when the frame holding it is destroyed. Level initialises its instance in place, so no
  // temporary adds an extra entry.
  ~Noisy() { trace->push_back(name + " destroyed"); }
};

// clang 14 takes the nested co_await for a call of itself that never returns.
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Winfinite-recursion"
#endif
// Level 0 awaits level 1, which awaits level 2, and that one waits forever. The chain can
// therefore end only by being stopped.
Sequence Level(Trace* trace, int depth) {
  Noisy noisy{trace, "level " + std::to_string(depth)};
  if (depth < 2) {
    co_await Level(trace, depth + 1);
  } else {
    for (;;) {
      co_await NextFrame{};
    }
  }
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

TEST_F(SequenceTest, StoppingAChainDestroysItDeepestFirst) {
  for (const bool byName : {false, true}) {
    SCOPED_TRACE(byName ? "by name" : "by handle");
    SequenceWorld t;
    const SequenceHandle root = t.runner.Start(Level(&t.trace, 0), "Chain");
    // Start runs straight down to the deepest wait, so all three links exist, and are counted,
    // before the first frame.
    EXPECT_EQ(t.runner.Count(), 3u);
    t.Frames(1);
    if (byName) {
      t.runner.StopByName("Chain");
    } else {
      t.runner.Stop(root);
    }
    // Stopping the root takes its children along. A child goes before the parent that awaits it.
    EXPECT_EQ(t.trace, (Trace{"level 2 destroyed", "level 1 destroyed", "level 0 destroyed"}));
    EXPECT_EQ(t.runner.Count(), 0u);
    EXPECT_EQ(t.scheduler.LiveCount(), 0u);
  }
}

// ---- lifetimes of scheduler and runner ----

TEST(SequenceLifetime, SchedulerGoingFirstDetachesItsRunners) {
  int live = 0;
  Trace trace;
  // Declared outside the block so that it outlives the scheduler. It has to be detached when the
  // scheduler goes, or its later calls would use a dead object.
  SequenceRunner runner;
  {
    Scheduler scheduler;
    runner.Attach(&scheduler, nullptr);
    (void)runner.Start(Hold(Token(&live), &trace, "x"));
  }
  EXPECT_EQ(live, 0);
  EXPECT_EQ(runner.Count(), 0u);
  LogCapture log;
  // A refused Start also destroys the sequence it was given, which is why the count is 0 again
  // below.
  EXPECT_TRUE(runner.Start(Hold(Token(&live), &trace, "x"), "Late").IsNone());
  EXPECT_TRUE(log.Contains(LogLevel::Warning, "Late"));
  EXPECT_EQ(live, 0);
}

// ---- member coroutines, as components write them ----

class Fuse {
 public:
  explicit Fuse(Scheduler* scheduler) { sequences.Attach(scheduler, this); }
  // Members are destroyed in reverse order, so `log` would go before `sequences`. Ending the
  // frames here keeps them from outliving it.
  ~Fuse() { sequences.Shutdown(); }  // before the members the frames use

  void Light() { blast = sequences.Start(Burn(3), "Burn"); }
  [[nodiscard]] int Sparks() const { return sparks; }

  SequenceRunner sequences;
  SequenceHandle blast;

 private:
  Sequence Burn(int times) {
    for (int i = 0; i < times; ++i) {
      // With 0.25 s frames, a start at time 0 and waits of 0.5 s, the sparks come in frames 2, 4
      // and 6.
      co_await Seconds{burnTime};
      ++sparks;
    }
    // Report starts in the pass of the third spark and resumes in that frame's end pass, so six
    // frames are just enough for the entry "sparks 3".
    co_await Report();
  }
  Sequence Report() const {
    co_await EndOfFrame{};
    log->push_back("sparks " + std::to_string(sparks));
  }

  double burnTime = 0.5;  ///< s
  int sparks = 0;

 public:
  std::unique_ptr<Trace> log = std::make_unique<Trace>();
};

TEST_F(SequenceTest, MemberCoroutinesUseTheirObject) {
  auto fuse = std::make_unique<Fuse>(&scheduler);
  fuse->Light();
  Frames(6);
  EXPECT_EQ(fuse->Sparks(), 3);
  EXPECT_EQ(*fuse->log, Trace{"sparks 3"});
  EXPECT_FALSE(fuse->sequences.IsRunning(fuse->blast));

  fuse->Light();
  // One frame covers 0.25 s of the 0.5 s wait, so the sequence is still suspended when its object
  // is destroyed.
  Frames(1);
  fuse.reset();  // mid-wait: the frame goes before the object
  EXPECT_EQ(scheduler.LiveCount(), 0u);
}

}  // namespace
}  // namespace engine::test
