/*
 * Runs small coroutines against a SequenceWorld whose frames are stepped by hand, and compares the
 * trace they leave with the expected one. Most entries end in Now(), such as "frame 1 pass", so a
 * trace shows both the order and the place in the frame loop. Sequences are started through the
 * runner; Frames moves on by whole frames, while BeginFrame, FramePass and EndPass are called
 * singly where something must happen in between. Failures are observed through the scheduler's
 * error handler or the log, and LiveCount shows that ended sequences are gone.
 */
#include "engine/sequence/scheduler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>

#include "engine/base/log.h"
#include "engine/base/missing_reference.h"
#include "tests/engine/sequence/sequence_fixture.h"

namespace engine::test {
namespace {

// ---- when each wait resumes ----

enum class Where { Hooks, FramePass, EndPass };
enum class Kind { NextFrame, EndOfFrame, Seconds };

struct WaitCase {
  const char* what;
  Kind kind;
  double seconds;  ///< s, for Kind::Seconds
  Where where;     ///< where the wait is requested, in frame 1
  const char* resumed;
};

// Gets to the requested place first, then records where it is, makes the wait under test and
// records where it resumed: two entries in all. The case is taken by value so that the coroutine
// owns a copy across its waits.
Sequence WaitOnce(SequenceWorld* t, WaitCase c) {
  if (c.where == Where::FramePass) {
    co_await NextFrame{};
  } else if (c.where == Where::EndPass) {
    co_await EndOfFrame{};
  }
  t->trace.push_back(t->Now());
  switch (c.kind) {
    case Kind::NextFrame:
      co_await NextFrame{};
      break;
    case Kind::EndOfFrame:
      co_await EndOfFrame{};
      break;
    case Kind::Seconds:
      co_await Seconds{c.seconds};
      break;
  }
  t->trace.push_back(t->Now());
}

TEST_F(SequenceTest, EachWaitResumesAtItsPlaceInTheFrameLoop) {
  // NaN compares false with everything, so a plain test of the wake time against the current time
  // would never let such a wait end.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Frames are 0.25 s apart; frame 1 is at t = 0.25.
  const WaitCase cases[] = {
      {"next frame from a hook", Kind::NextFrame, 0, Where::Hooks, "frame 2 pass"},
      {"next frame never in the pass it was asked in", Kind::NextFrame, 0, Where::FramePass, "frame 2 pass"},
      {"next frame from the end pass", Kind::NextFrame, 0, Where::EndPass, "frame 2 pass"},
      {"end of frame from a hook: same frame", Kind::EndOfFrame, 0, Where::Hooks, "frame 1 end"},
      {"end of frame from the frame pass: same frame", Kind::EndOfFrame, 0, Where::FramePass, "frame 1 end"},
      {"end of frame from the end pass: next frame's", Kind::EndOfFrame, 0, Where::EndPass, "frame 2 end"},
      {"zero seconds wait one frame", Kind::Seconds, 0, Where::Hooks, "frame 2 pass"},
      {"zero seconds from the frame pass", Kind::Seconds, 0, Where::FramePass, "frame 2 pass"},
      {"negative seconds wait one frame", Kind::Seconds, -1, Where::Hooks, "frame 2 pass"},
      {"NaN seconds wait one frame", Kind::Seconds, nan, Where::Hooks, "frame 2 pass"},
      {"shorter than a frame", Kind::Seconds, 0.1, Where::Hooks, "frame 2 pass"},
      {"due exactly at a frame's time", Kind::Seconds, 0.5, Where::Hooks, "frame 3 pass"},
      {"just after a frame's time: the next one", Kind::Seconds, 0.6, Where::EndPass, "frame 4 pass"},
  };
  // Worked times: from frame 1's hooks at 0.25, 0.1 s is due at 0.35 and resumes in frame 2 (0.5);
  // 0.5 s is due at 0.75, exactly frame 3. From frame 1's end, 0.6 s is due at 0.85 and resumes in
  // frame 4 (1.0).
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.what);
    SequenceWorld t;
    // For the frame pass the sequence starts before frame 1, so that its own NextFrame brings it
    // into that frame's pass. The other cases start in frame 1's hooks, and the rest of that frame
    // is then run by hand below.
    if (c.where != Where::FramePass) t.BeginFrame();
    (void)t.runner.Start(WaitOnce(&t, c));
    if (c.where != Where::FramePass) {
      t.FramePass();
      t.EndPass();
    }
    // Enough for the latest expected resume, in frame 4; further frames would expose an extra
    // entry.
    t.Frames(5);
    ASSERT_EQ(t.trace.size(), 2u);
    EXPECT_EQ(t.trace[0], c.where == Where::Hooks       ? "frame 1 hooks"
                          : c.where == Where::FramePass ? "frame 1 pass"
                                                        : "frame 1 end");
    EXPECT_EQ(t.trace[1], c.resumed);
  }
}

Sequence WaitSeconds(Trace* trace, double seconds) {
  co_await Seconds{seconds};
  trace->push_back("woke");
}

TEST_F(SequenceTest, SecondsFollowScaledTimeNotFrames) {
  BeginFrame();
  (void)runner.Start(WaitSeconds(&trace, 1.0));
  FramePass();
  // SetFrame is called without SetTime, so time stays at 0.25 while five frame passes go by.
  for (int i = 0; i < 5; ++i) {  // paused game: frames go on, time stands still
    scheduler.SetFrame(++frame);
    scheduler.RunFramePass();
  }
  EXPECT_TRUE(trace.empty());
  scheduler.SetFrame(++frame);
  scheduler.SetTime(1.3);  // wake time 1.25; physics steps inside this frame moved time past the wake time
  EXPECT_TRUE(trace.empty()) << "a wait resumes only in a pass";
  scheduler.RunFramePass();
  EXPECT_EQ(trace, Trace{"woke"});
  EXPECT_EQ(scheduler.LiveCount(), 0u);
}

// ---- order ----

Sequence Ticker(SequenceWorld* t, std::string name, int ticks) {
  // Runs inside Start, which carries a new sequence to its first wait; with no ticks the sequence
  // has ended by the time Start returns.
  t->trace.push_back(name + " starts, " + t->Now());
  for (int i = 0; i < ticks; ++i) {
    co_await NextFrame{};
    t->trace.push_back(name + ", " + t->Now());
  }
}

// Starts D from inside a frame pass, between A and C in start order, to see whether that same pass
// would pick it up.
Sequence Spawner(SequenceWorld* t) {
  co_await NextFrame{};
  t->trace.push_back("S, " + t->Now());
  (void)t->runner.Start(Ticker(t, "D", 1));
  co_await NextFrame{};
  t->trace.push_back("S, " + t->Now());
}

TEST_F(SequenceTest, ResumeInStartOrderAndNewOnesWaitForTheNextPass) {
  (void)runner.Start(Ticker(this, "A", 2));
  (void)runner.Start(Spawner(this));
  (void)runner.Start(Ticker(this, "C", 2));
  // Drops the entries made inside Start, so that only the two frames are compared.
  trace.clear();
  Frames(2);
  // D's first lines appear in the middle of pass 1, but its wait ends in pass 2, and after C,
  // because D was started last.
  EXPECT_EQ(trace, (Trace{"A, frame 1 pass", "S, frame 1 pass", "D starts, frame 1 pass", "C, frame 1 pass",
                          "A, frame 2 pass", "S, frame 2 pass", "C, frame 2 pass", "D, frame 2 pass"}));
}

// ---- exceptions ----

Sequence Fails(SequenceWorld* t, int afterFrames, bool missing) {
  for (int i = 0; i < afterFrames; ++i) {
    co_await NextFrame{};
  }
  t->trace.push_back("throws, " + t->Now());
  if (missing) throw MissingReference("Rigidbody");
  throw std::runtime_error("fuse broken");
}

TEST_F(SequenceTest, ExceptionEndsOnlyItsSequenceAndReachesTheHandler) {
  struct Failure {
    void* owner;
    std::string name;
    std::string what;
  };
  std::vector<Failure> failures;
  // An exception_ptr can be read only by rethrowing it. The name is copied into a string because a
  // string_view does not own its text and the failures are checked much later.
  scheduler.SetErrorHandler([&](void* owner, std::string_view name, std::exception_ptr error) {
    try {
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      failures.push_back({owner, std::string(name), e.what()});
    }
  });
  const SequenceHandle first = runner.Start(Fails(this, 0, false), "Light");  // fails inside Start: no throw
  EXPECT_FALSE(runner.IsRunning(first));
  const SequenceHandle later = runner.Start(Fails(this, 1, true), "Blast");
  const SequenceHandle bystander = runner.Start(Ticker(this, "B", 3));
  Frames(1);
  EXPECT_FALSE(runner.IsRunning(later));
  EXPECT_TRUE(runner.IsRunning(bystander));
  ASSERT_EQ(failures.size(), 2u);
  // The cast matters because the handler gets a void*: the address of the SequenceWorld base need
  // not equal that of the whole test object.
  EXPECT_EQ(failures[0].owner, static_cast<SequenceWorld*>(this));
  EXPECT_EQ(failures[0].name, "Light");
  EXPECT_EQ(failures[0].what, "fuse broken");
  EXPECT_EQ(failures[1].name, "Blast");
  EXPECT_EQ(failures[1].what, "missing reference: Rigidbody");
  // The bystander makes its third and last tick in frame 3, undisturbed by the two failures.
  Frames(2);
  EXPECT_EQ(trace.back(), "B, frame 3 pass");
}

// No handler is set here, so the failures must reach the log by themselves. The second sequence is
// started without a name, and its message must still appear.
TEST_F(SequenceTest, DefaultHandlerLogsTheSequenceNameAndWhat) {
  LogCapture log;
  (void)runner.Start(Fails(this, 0, true), "EnableBombing");
  (void)runner.Start(Fails(this, 0, false));
  EXPECT_EQ(log.Count(LogLevel::Error), 2) << log.Dump();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "EnableBombing")) << log.Dump();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "missing reference: Rigidbody")) << log.Dump();
  EXPECT_TRUE(log.Contains(LogLevel::Error, "fuse broken")) << log.Dump();
}

// ---- children ----

Sequence Child(SequenceWorld* t, int frames, bool fail) {
  t->trace.push_back("child starts, " + t->Now());
  for (int i = 0; i < frames; ++i) {
    co_await NextFrame{};
  }
  t->trace.push_back("child ends, " + t->Now());
  if (fail) throw std::runtime_error("child broke");
}

// The child's exception surfaces at the co_await. With catchIt it is turned into a trace entry and
// the parent carries on; without it the exception leaves the parent too, and "parent after" is
// never written.
Sequence Parent(SequenceWorld* t, int childFrames, bool childFails, bool catchIt) {
  t->trace.push_back("parent before, " + t->Now());
  if (catchIt) {
    try {
      co_await Child(t, childFrames, childFails);
    } catch (const std::runtime_error& e) {
      t->trace.push_back(std::string("parent caught ") + e.what());
    }
  } else {
    co_await Child(t, childFrames, childFails);
  }
  t->trace.push_back("parent after, " + t->Now());
  co_await NextFrame{};
  t->trace.push_back("parent again, " + t->Now());
}

TEST_F(SequenceTest, ChildRunsInsideTheAwaitAndParentContinuesTheInstantItEnds) {
  (void)runner.Start(Ticker(this, "A", 3));
  (void)runner.Start(Parent(this, 2, false, false));
  EXPECT_EQ(runner.Count(), 3u) << "children count as the owner's";
  Frames(3);
  // The child's end and "parent after" fall in the same pass. The parent's own NextFrame, asked
  // for in frame 2's pass, then ends in frame 3, behind A.
  EXPECT_EQ(trace,
            (Trace{"A starts, frame 0 hooks", "parent before, frame 0 hooks", "child starts, frame 0 hooks",
                   "A, frame 1 pass", "A, frame 2 pass", "child ends, frame 2 pass",
                   "parent after, frame 2 pass", "A, frame 3 pass", "parent again, frame 3 pass"}));
  EXPECT_EQ(scheduler.LiveCount(), 0u);
}

TEST_F(SequenceTest, ChildExceptionIsRethrownAtTheParentsAwait) {
  std::vector<std::string> reported;
  scheduler.SetErrorHandler(
      [&](void*, std::string_view name, std::exception_ptr) { reported.emplace_back(name); });
  (void)runner.Start(Parent(this, 1, true, true), "Caught");
  Frames(2);
  EXPECT_EQ(trace,
            (Trace{"parent before, frame 0 hooks", "child starts, frame 0 hooks", "child ends, frame 1 pass",
                   "parent caught child broke", "parent after, frame 1 pass", "parent again, frame 2 pass"}));
  // An exception caught by the parent is no failure of the sequence, so the handler must not hear
  // of it.
  EXPECT_TRUE(reported.empty());

  trace.clear();
  (void)runner.Start(Parent(this, 0, true, false), "Uncaught");  // fails inside Start, through the chain
  EXPECT_EQ(trace, (Trace{"parent before, frame 2 after", "child starts, frame 2 after",
                          "child ends, frame 2 after"}));
  EXPECT_EQ(reported, std::vector<std::string>{"Uncaught"}) << "reported once, under the top-level name";
  EXPECT_EQ(scheduler.LiveCount(), 0u);
}

// ---- stack use ----

struct StackSpan {
  std::uintptr_t low = UINTPTR_MAX;
  std::uintptr_t high = 0;
  int steps = 0;
  void Mark() {
    const auto here = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
    low = std::min(low, here);
    high = std::max(high, here);
    ++steps;
  }
};

Sequence Instant(StackSpan* span) {
  span->Mark();
  co_return;
}

// The first loop runs inside Start and the second from a frame pass, because the two enter the
// coroutine by different routes. With 100000 children each, that makes 200000 marks.
Sequence ManyInstant(StackSpan* span, int count) {
  for (int i = 0; i < count; ++i) {
    co_await Instant(span);
  }
  co_await NextFrame{};
  for (int i = 0; i < count; ++i) {  // again, resumed from a pass
    co_await Instant(span);
  }
}

// Marks on the way down and again on the way back, so both starting a child and returning to its
// parent are measured. Depth 20000 makes 20001 sequences and 40002 marks.
Sequence Nested(StackSpan* span, int depth) {
  span->Mark();
  if (depth > 0) {
    co_await Nested(span, depth - 1);
  }
  span->Mark();
}

TEST_F(SequenceTest, ChainsOfChildrenUseConstantStack) {
  // Nested resumes would take at least ~100 bytes a hop (hundreds under ASan): megabytes here.
  constexpr std::uintptr_t kMaxSpan = 64 * 1024;
  StackSpan loop;
  (void)runner.Start(ManyInstant(&loop, 100000));
  Frames(1);
  EXPECT_EQ(loop.steps, 200000);
  EXPECT_LT(loop.high - loop.low, kMaxSpan);

  StackSpan nest;
  (void)runner.Start(Nested(&nest, 20000));
  EXPECT_EQ(nest.steps, 2 * 20001);
  EXPECT_LT(nest.high - nest.low, kMaxSpan);
  EXPECT_EQ(scheduler.LiveCount(), 0u);
}

// ---- waiting for another sequence ----

Sequence AwaitHandle(SequenceWorld* t, SequenceHandle other) {
  t->trace.push_back("waits, " + t->Now());
  co_await other;
  t->trace.push_back("goes on, " + t->Now());
}

// Takes a pointer to the handle because it is started before the other sequence exists; the handle
// is read only after the waits, when it has been filled in.
Sequence StartWaiterLater(SequenceWorld* t, SequenceHandle* other, int frames) {
  for (int i = 0; i < frames; ++i) {
    co_await NextFrame{};
  }
  (void)t->runner.Start(AwaitHandle(t, *other));
}

TEST_F(SequenceTest, HandleWaitContinuesWhenTheOtherEnds) {
  enum class How { Finishes, Stopped, WaiterStartedInThePass };
  struct Case {
    const char* what;
    How how;
    Trace expected;
  };
  // The awaited sequence finishes in frame 3's pass.
  const Case cases[] = {
      {"finishes: same pass, as the waiter comes later in start order",
       How::Finishes,
       {"waits, frame 0 hooks", "goes on, frame 3 pass"}},
      {"stopped in frame 2's hooks: that frame's pass",
       How::Stopped,
       {"waits, frame 0 hooks", "goes on, frame 2 pass"}},
      {"a waiter started earlier in the same pass waits for the next one",
       How::WaiterStartedInThePass,
       {"waits, frame 3 pass", "goes on, frame 4 pass"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SequenceWorld t;
    SequenceHandle other;
    // Started first so that it comes before the awaited sequence in frame 3's pass: the new waiter
    // asks while the other is still running, and the other ends later in that same pass.
    if (c.how == How::WaiterStartedInThePass) (void)t.runner.Start(StartWaiterLater(&t, &other, 3));
    other = t.runner.Start(WaitSeconds(&t.trace, 0.75));
    if (c.how != How::WaiterStartedInThePass) (void)t.runner.Start(AwaitHandle(&t, other));
    t.Frames(1);
    // Frame 2 is run step by step so that Stop falls between its hooks and its frame pass.
    t.BeginFrame();
    if (c.how == How::Stopped) t.runner.Stop(other);
    t.FramePass();
    t.EndPass();
    t.Frames(2);
    // The awaited sequence writes "woke" when it finishes but not when stopped; removing it leaves
    // the waiter's entries alone.
    std::erase(t.trace, "woke");
    EXPECT_EQ(t.trace, c.expected);
  }
  // Stale and none: at once, inside the same step.
  const SequenceHandle done = runner.Start(Ticker(this, "quick", 0));
  trace.clear();
  (void)runner.Start(AwaitHandle(this, done));
  (void)runner.Start(AwaitHandle(this, SequenceHandle{}));
  EXPECT_EQ(trace, (Trace{"waits, frame 0 hooks", "goes on, frame 0 hooks", "waits, frame 0 hooks",
                          "goes on, frame 0 hooks"}));
}

// ---- frames ----

Sequence BigFrame(Trace* trace) {
  char scratch[4096] = {};  // larger than the pool's biggest class
  scratch[0] = 'x';
  co_await NextFrame{};
  trace->push_back(std::string(1, scratch[0]));
}

TEST_F(SequenceTest, FramesOfEverySizeAreReused) {
  // Later rounds start when the previous 201 sequences have ended, so their frames can take memory
  // given back before. The large one adds a single "x" per round, and a damaged buffer would lower
  // the final count of 3.
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 200; ++i) (void)runner.Start(Ticker(this, "t", 1));
    (void)runner.Start(BigFrame(&trace));
    EXPECT_EQ(scheduler.LiveCount(), 201u);
    Frames(1);
    EXPECT_EQ(scheduler.LiveCount(), 0u);
  }
  EXPECT_EQ(std::count(trace.begin(), trace.end(), "x"), 3);
}

}  // namespace
}  // namespace engine::test
