#pragma once
// Frame times of a windowed run: the time between the starts of successive frames (work, present and pacing
// together, what a player sees), summarised every few seconds as frames per second and the 50th and 99th
// percentile frame time (`--fps`), and over the whole run for the exit report.

#include <vector>

namespace app {

class FrameTimer {
 public:
  static constexpr double kReportSeconds = 3.0;  ///< s of frames a report covers

  struct Summary {
    int frames = 0;
    double fps = 0;
    double p50Ms = 0;
    double p99Ms = 0;
  };

  /// Adds one frame of `seconds` (non-finite or negative times are ignored); true when the frames since the
  /// last report span kReportSeconds, so a report is due.
  bool Add(double seconds);
  /// The frames since the last report, which starts a new one.
  Summary TakeReport();
  /// Frames per second over every frame added; 0 before the first.
  [[nodiscard]] double OverallFps() const { return total_ > 0 ? frames_ / total_ : 0.0; }
  [[nodiscard]] long long Frames() const { return frames_; }

 private:
  std::vector<double> window_;  ///< s, the frames since the last report (kept for its capacity)
  double windowSeconds_ = 0;
  long long frames_ = 0;
  double total_ = 0;  ///< s
};

}  // namespace app
