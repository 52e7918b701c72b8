#pragma once
// Owns and resumes every started sequence of one world. The world feeds it time and frame numbers and calls
// the two passes at their places in the frame loop; components start and stop sequences through a
// SequenceRunner.
//
// Frames are never destroyed while a sequence step is on the C++ stack: stopping marks a sequence ended at
// once (its handle goes stale, it is never resumed again) and queues its frame, and the queue is drained as
// soon as control is back at the outermost level (end of a pass step, end of a top-level Start, or at once
// when nothing runs). That is what lets a step stop its own owner and then carry on to its next co_await.
//
// Single-threaded. Handles are meaningful only to the scheduler that made them.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sequence/sequence.h"

namespace engine {

class SequenceRunner;

class Scheduler {
 public:
  Scheduler();
  /// Destroys every frame still alive, children first, and detaches the runners still attached.
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;

  /// The world calls this whenever game time changes (frames and physics steps).
  void SetTime(double scaledTime);  ///< s
  /// The world calls this at the start of each frame; frame numbers only grow.
  void SetFrame(std::uint64_t frame);
  [[nodiscard]] double Time() const { return time_; }
  [[nodiscard]] std::uint64_t Frame() const { return frame_; }

  /// Frame-loop step 5: resumes, in start order, Seconds waits that are due, NextFrame waits and handle waits
  /// whose sequence has ended. Sequences started during the pass wait for the next one. Not to be called from
  /// a step.
  void RunFramePass();
  /// Frame-loop step 10: resumes EndOfFrame waits, in start order.
  void RunEndOfFramePass();

  /// Receives an exception that escaped a top-level sequence (or a child whose chain was already stopped).
  /// Runs inside the pass; may start and stop sequences; must not throw. `owner` is null when the owner has
  /// shut down.
  using ErrorHandler = std::function<void(void* owner, std::string_view sequenceName, std::exception_ptr)>;
  /// An empty handler restores the default, which logs an error naming the sequence and the exception's
  /// what().
  void SetErrorHandler(ErrorHandler handler);

  /// Sequences started and not yet ended, children included.
  [[nodiscard]] std::size_t LiveCount() const { return live_; }
  /// True while the sequence runs or waits, whoever owns it.
  [[nodiscard]] bool IsRunning(SequenceHandle handle) const;

 private:
  friend class SequenceRunner;
  friend struct detail::TimeAwaiter;
  friend struct detail::ChildAwaiter;
  friend struct detail::HandleAwaiter;
  friend struct detail::FinalAwaiter;
  using FrameHandle = std::coroutine_handle<Sequence::promise_type>;
  static constexpr std::uint32_t kNone = detail::kNoSlot;

  enum class State : std::uint8_t { Free, Live, Stopped, Finished };
  enum class Pass : std::uint8_t { None, Frame, EndOfFrame };

  // One per slot; a slot stays taken until its frame is destroyed, so a stopped frame that carries on to its
  // next co_await still finds its own (stopped) record.
  struct Record {
    FrameHandle frame;                   ///< null while the slot is free
    SequenceRunner* runner = nullptr;    ///< null once ended
    void* owner = nullptr;               ///< for the error handler
    double wakeTime = 0;                 ///< s, for Wait::Seconds
    std::uint64_t dueFrame = 0;          ///< first frame the wait may resume in
    SequenceHandle awaited;              ///< for Wait::Handle
    std::uint32_t generation = 1;        ///< bumped when the sequence ends
    std::uint32_t orderPos = kNone;      ///< index in order_
    std::uint32_t prevInRunner = kNone;  ///< owner's list, in start order
    std::uint32_t nextInRunner = kNone;  ///< also the free-slot list
    std::uint32_t parent = kNone;        ///< the sequence awaiting this one
    std::uint32_t child = kNone;         ///< the sequence this one awaits
    std::uint32_t nameId = 0;            ///< index in names_; 0 is unnamed
    detail::Wait wait = detail::Wait::None;
    State state = State::Free;
  };

  // Used by SequenceRunner.
  void AttachRunner(SequenceRunner* runner);
  void DetachRunner(SequenceRunner* runner);
  SequenceHandle Start(SequenceRunner* runner, FrameHandle frame, std::string_view name);
  void StopChain(SequenceRunner* runner, SequenceHandle handle);
  void StopAll(SequenceRunner* runner, std::uint32_t nameId);
  [[nodiscard]] bool IsRunningFor(const SequenceRunner* runner, SequenceHandle handle) const;
  [[nodiscard]] std::uint32_t FindName(std::string_view name) const;  ///< kNone when never used

  // Used by the awaiters, from inside a step.
  void Suspend(std::uint32_t slot, detail::Wait kind, double seconds);
  [[nodiscard]] bool StartChild(std::uint32_t parent, FrameHandle child);
  [[nodiscard]] bool WaitFor(std::uint32_t slot, SequenceHandle awaited);
  void OnFinalSuspend(std::uint32_t slot);

  std::uint32_t Register(SequenceRunner* runner, FrameHandle frame, std::uint32_t nameId,
                         std::uint32_t parent);
  void Run(std::uint32_t slot);
  void Unregister(std::uint32_t slot);
  void StopOne(std::uint32_t slot);
  void DestroyFrame(std::uint32_t slot);
  void DrainIfIdle();
  void Drain();
  void Compact();
  void Report(std::uint32_t slot, std::exception_ptr error);
  [[nodiscard]] std::uint32_t InternName(std::string_view name);
  [[nodiscard]] Sequence::promise_type& PromiseOf(std::uint32_t slot) { return slots_[slot].frame.promise(); }

  std::vector<Record> slots_;
  std::vector<std::uint32_t>
      order_;  ///< slots in start order; kNone where one ended (compacted between passes)
  std::vector<std::uint32_t> doomed_;  ///< stopped frames waiting for the stack to unwind, children first
  std::deque<std::string> names_;      ///< stable storage: handlers get views into it
  std::map<std::string, std::uint32_t, std::less<>> nameIds_;
  ErrorHandler errorHandler_;
  SequenceRunner* runners_ = nullptr;  ///< attached runners, linked through the runners
  double time_ = 0;                    ///< s, scaled
  std::uint64_t frame_ = 0;
  std::size_t live_ = 0;
  std::size_t deadInOrder_ = 0;
  std::uint32_t freeSlots_ = kNone;
  std::uint32_t handoff_ = kNone;  ///< the trampoline's next frame to resume
  int depth_ = 0;                  ///< steps (and frame destructors) on the C++ stack
  Pass pass_ = Pass::None;
  bool closing_ = false;
};

}  // namespace engine
