#pragma once
// Paces the windowed loop to a target frame rate: after a frame's work, waits out the rest of its slot
// (sleeping most of it, then yielding for the last millisecond). With vsync the swap usually waits already;
// the pacer then only stops a faster display from running the game above its target.

#include <chrono>

namespace engine {

class FramePacer {
 public:
  using Clock = std::chrono::steady_clock;

  /// Waits until one frame at `targetFps` has passed since the last call; a target of 0 or less does not
  /// wait. A frame that ran past its slot does not wait at all, and does not make the next ones hurry either
  /// (no catching up): the next slot starts when it ends.
  void Wait(int targetFps);
  /// How long Wait would wait at `now`, moving on to the next slot as Wait does (the clock given, for tests).
  [[nodiscard]] Clock::duration NextWait(Clock::time_point now, int targetFps);
  /// Seconds since the previous call of Tick (the frame time for World::Frame); the first call reads 0.
  [[nodiscard]] double Tick();

 private:
  Clock::time_point deadline_{};
  Clock::time_point lastTick_{};
  bool started_ = false;
  bool ticked_ = false;
};

}  // namespace engine
