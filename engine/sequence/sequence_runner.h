#pragma once
// The sequences of one owner (a component). Stopping, deactivation and shutdown end them all; the engine
// calls Shutdown before the owner's derived members are destroyed, because a frame-local destructor or a
// member coroutine's `this` must never meet a half-destroyed owner.
//
// Usage from a member function:
//   Sequence Bomb::Blast(int damage) { co_await Seconds{fuseTime}; Explode(damage); co_await NextFrame{}; ...
//   } blastSequence = sequences.Start(Blast(3), "Blast");

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/sequence/sequence.h"

namespace engine {

class Scheduler;

class SequenceRunner {
 public:
  SequenceRunner() = default;
  ~SequenceRunner() { Shutdown(); }
  SequenceRunner(const SequenceRunner&) = delete;
  SequenceRunner& operator=(const SequenceRunner&) = delete;

  /// Binds to a world's scheduler. `owner` is opaque, passed back to the error handler. Re-attaching stops
  /// what runs under the previous scheduler.
  void Attach(Scheduler* scheduler, void* owner);

  /// Runs the first step before returning. Returns none, with a warning naming the sequence, when the runner
  /// is inactive or detached or `seq` is empty; returns a handle that is already stale when the sequence
  /// ended in its first step. Never throws: an exception of the first step goes to the scheduler's error
  /// handler.
  SequenceHandle Start(Sequence seq, std::string_view name = {});
  /// Stops the whole chain the sequence belongs to (its parents awaiting it and the children it awaits). A
  /// stale, finished, none or foreign handle does nothing.
  void Stop(SequenceHandle handle);
  /// Stops every running sequence of this owner started under `name` (children share their parent's name).
  void StopByName(std::string_view name);
  void StopAll();
  /// false: StopAll, and Start refuses until true again.
  void SetActive(bool active);
  [[nodiscard]] bool IsActive() const { return active_; }

  /// True while a sequence of this owner runs or waits.
  [[nodiscard]] bool IsRunning(SequenceHandle handle) const;
  /// Running sequences of this owner, children included.
  [[nodiscard]] std::size_t Count() const { return count_; }
  /// StopAll and detach. Safe to call twice and from inside one of this owner's steps.
  void Shutdown();

 private:
  friend class Scheduler;
  static constexpr std::uint32_t kNone = detail::kNoSlot;

  Scheduler* scheduler_ = nullptr;
  void* owner_ = nullptr;
  SequenceRunner* prevRunner_ = nullptr;  ///< scheduler's list of attached runners
  SequenceRunner* nextRunner_ = nullptr;
  std::uint32_t head_ = kNone;  ///< oldest running sequence
  std::uint32_t tail_ = kNone;  ///< newest
  std::uint32_t count_ = 0;
  bool active_ = true;
};

}  // namespace engine
