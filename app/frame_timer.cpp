/*
 * Keeps the frames since the last report apart from the run's totals, so that TakeReport can empty
 * the window without changing the overall rate.
 */
#include "app/frame_timer.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {
/// The p-th percentile (0..1) of sorted values, nearest rank.
double Percentile(const std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const auto rank = static_cast<std::size_t>(std::ceil(p * static_cast<double>(sorted.size())));
  // For 150 values and p 0.99, the rank is ceil(148.5) = 149, index 148. The clamp keeps p = 0
  // from reaching index -1.
  return sorted[std::clamp<std::size_t>(rank, 1, sorted.size()) - 1];
}
}  // namespace

bool FrameTimer::Add(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) return false;
  window_.push_back(seconds);
  windowSeconds_ += seconds;
  ++frames_;
  total_ += seconds;
  return windowSeconds_ >= kReportSeconds;
}

FrameTimer::Summary FrameTimer::TakeReport() {
  Summary s;
  s.frames = static_cast<int>(window_.size());
  if (s.frames > 0 && windowSeconds_ > 0) {
    s.fps = s.frames / windowSeconds_;
    // Sorting in place loses the frames' order, which is fine as the window is cleared below.
    std::sort(window_.begin(), window_.end());
    s.p50Ms = Percentile(window_, 0.5) * 1000;
    s.p99Ms = Percentile(window_, 0.99) * 1000;
  }
  window_.clear();
  windowSeconds_ = 0;
  return s;
}

}  // namespace app
