// The windowed loop's pacing, on a clock the test moves: a fast frame waits out its slot, a late one waits
// not at all and the slots start again from its end.
#include "engine/platform/frame_pacer.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using namespace std::chrono_literals;
using Clock = FramePacer::Clock;

TEST(FramePacer, FastFramesWaitOutTheirSlotLateOnesDoNotWait) {
  FramePacer pacer;
  const Clock::time_point t0{};
  constexpr int kFps = 50;                   // 20 ms slots
  EXPECT_EQ(pacer.NextWait(t0, kFps), 0ms);  // the first frame starts the slots
  struct Step {
    Clock::duration at;  ///< since t0, when the frame's work ended
    Clock::duration wait;
  };
  // Deadlines at 20, 40 and 60 ms; the frame ending at 67 ms is late, so the next slot runs from 67 to 87.
  const Step steps[] = {{5ms, 15ms}, {30ms, 10ms}, {67ms, 0ms}, {80ms, 7ms}, {100ms, 7ms}};
  for (const Step& s : steps) {
    SCOPED_TRACE(std::chrono::duration_cast<std::chrono::milliseconds>(s.at).count());
    EXPECT_EQ(pacer.NextWait(t0 + s.at, kFps), s.wait);
  }
  EXPECT_EQ(pacer.NextWait(t0 + 200ms, 0), 0ms);  // no target: no wait, and the slots start over
  EXPECT_EQ(pacer.NextWait(t0 + 201ms, kFps), 0ms);
  EXPECT_EQ(pacer.NextWait(t0 + 211ms, kFps), 10ms);
}

}  // namespace
}  // namespace engine
