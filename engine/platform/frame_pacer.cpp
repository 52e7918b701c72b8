#include "engine/platform/frame_pacer.h"

#include <thread>

namespace engine {

FramePacer::Clock::duration FramePacer::NextWait(Clock::time_point now, int targetFps) {
  if (targetFps <= 0) {
    started_ = false;
    return Clock::duration::zero();
  }
  const auto slot =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFps));
  if (!started_ || now >= deadline_) {
    // The first frame, or one that ran late: no wait (waiting a whole slot on top would halve the rate of a
    // machine that cannot quite keep up), and the next slot starts from now.
    deadline_ = now + slot;
    started_ = true;
    return Clock::duration::zero();
  }
  const Clock::duration wait = deadline_ - now;
  deadline_ += slot;
  return wait;
}

void FramePacer::Wait(int targetFps) {
  const Clock::time_point now = Clock::now();
  const Clock::duration wait = NextWait(now, targetFps);
  const Clock::time_point until = now + wait;
  const auto spin = std::chrono::milliseconds(1);
  if (wait > spin) std::this_thread::sleep_for(wait - spin);
  while (Clock::now() < until) std::this_thread::yield();
}

double FramePacer::Tick() {
  const Clock::time_point now = Clock::now();
  const double dt = ticked_ ? std::chrono::duration<double>(now - lastTick_).count() : 0.0;
  lastTick_ = now;
  ticked_ = true;
  return dt;
}

}  // namespace engine
