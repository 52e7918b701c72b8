#include "engine/platform/frame_pacer.h"

#include <thread>

namespace engine {

void FramePacer::Wait(int targetFps) {
  const Clock::time_point now = Clock::now();
  if (targetFps <= 0) {
    started_ = false;
    return;
  }
  const auto slot =
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / targetFps));
  if (!started_ || now > deadline_ + slot) {
    deadline_ = now + slot;  // first frame, or far behind: start over from now
    started_ = true;
  }
  const auto spin = std::chrono::milliseconds(1);
  if (deadline_ - now > spin) std::this_thread::sleep_for(deadline_ - now - spin);
  while (Clock::now() < deadline_) std::this_thread::yield();
  deadline_ += slot;
}

double FramePacer::Tick() {
  const Clock::time_point now = Clock::now();
  const double dt = ticked_ ? std::chrono::duration<double>(now - lastTick_).count() : 0.0;
  lastTick_ = now;
  ticked_ = true;
  return dt;
}

}  // namespace engine
