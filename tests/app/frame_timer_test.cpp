// The windowed run's frame-time report: when it is due, its rate and percentiles, and the run's overall rate.
#include "app/frame_timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace app {
namespace {

TEST(FrameTimer, ReportsEveryFewSecondsWithRateAndPercentiles) {
  FrameTimer timer;
  // 99 frames of 10 ms and one of 100 ms: 1.09 s, not yet a report.
  bool due = false;
  for (int i = 0; i < 99; ++i) due = timer.Add(0.010);
  EXPECT_FALSE(due);
  EXPECT_FALSE(timer.Add(0.100));
  EXPECT_FALSE(timer.Add(std::numeric_limits<double>::quiet_NaN()));  // ignored, as are negative times
  EXPECT_FALSE(timer.Add(-1));
  const FrameTimer::Summary s = timer.TakeReport();
  EXPECT_EQ(s.frames, 100);
  EXPECT_NEAR(s.fps, 100 / 1.09, 1e-9);
  EXPECT_NEAR(s.p50Ms, 10, 1e-9);
  EXPECT_NEAR(s.p99Ms, 10, 1e-9);  // the 99th of 100 frames; the one slow frame is the 100th

  // A report is due once the frames since the last one span 3 s; the next one starts empty.
  int frames = 0;
  while (!timer.Add(1.0 / 64)) ++frames;  // exact in binary: 192 frames are 3 s
  EXPECT_EQ(frames + 1, 192);
  const FrameTimer::Summary t = timer.TakeReport();
  EXPECT_NEAR(t.fps, 64, 1e-9);
  EXPECT_NEAR(t.p99Ms, 15.625, 1e-9);
  EXPECT_EQ(timer.TakeReport().frames, 0);
  EXPECT_EQ(timer.Frames(), 292);
  EXPECT_NEAR(timer.OverallFps(), 292 / (1.09 + 3.0), 1e-6);
}

}  // namespace
}  // namespace app
