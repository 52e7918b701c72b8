#pragma once
// Timed sequences: gameplay routines written as C++20 coroutines that wait on scaled game time and on the
// frame loop. A function returning Sequence is a coroutine; calling it only creates its frame (nothing runs)
// and the frame runs when a SequenceRunner starts it or when another sequence awaits it.
//
// Inside a sequence, `co_await` accepts exactly these (everything else fails to compile):
//   co_await Seconds{t};      resume in the first frame pass after scaled time reaches now + t (at least one
//   frame) co_await NextFrame{};     resume in the next frame's pass (step 5 of the frame loop) co_await
//   EndOfFrame{};    resume in this frame's end pass (step 10), or the next one when already in it co_await
//   Child(args);     run a child sequence to its end; its first step runs right here, this sequence
//                             continues the instant it ends, and an exception it lets escape is rethrown here
//   co_await handle;          wait until another running sequence ends (checked in each frame pass); a handle
//                             that is not running continues at once
//
// Rules of use (each is a way a frame dangles or g++ 12 miscompiles):
// - `co_await` only as a statement of its own: never inside an initialiser, a condition, `?:` or an argument
// list.
// - Parameters by value (or pointer, handle, Ref). Reference parameters after the object are rejected at
// compile
//   time; a free function's first parameter cannot be told apart from a member's object, so `Sequence F(T&
//   t)` is not caught: don't write it. A string_view parameter dangles the same way: take std::string.
// - Lambda coroutines must capture nothing (captures die with the closure at the end of the starting
// statement).
// - A member coroutine may use `this` freely: its runner destroys the frame before the owner goes away.
// Pointers to
//   other objects held across a wait dangle: hold a Ref and test it after each wait.
// - Frame-local destructors must not throw; they may run during a later pass, when the sequence is stopped.

#include <compare>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <type_traits>
#include <utility>

#include "engine/base/coroutine.h"

namespace engine {

class Scheduler;

/// Wait this long in scaled game seconds. Zero, negative and NaN wait one frame, as does any short wait.
struct Seconds {
  double value = 0;  ///< s of scaled game time
};
/// Wait one frame.
struct NextFrame {};
/// Wait for the end of the current frame (after rendering).
struct EndOfFrame {};

/// Names one started sequence of one scheduler. Default-constructed means none; once the sequence ends
/// (finished, stopped or failed) the handle is stale for good, even after its slot is reused.
class SequenceHandle {
 public:
  SequenceHandle() = default;
  [[nodiscard]] bool IsNone() const { return generation_ == 0; }
  explicit operator bool() const { return generation_ != 0; }
  friend auto operator<=>(const SequenceHandle&, const SequenceHandle&) = default;

 private:
  friend class Scheduler;
  SequenceHandle(std::uint32_t index, std::uint32_t generation) : index_(index), generation_(generation) {}
  std::uint32_t index_ = 0;       ///< slot in the scheduler
  std::uint32_t generation_ = 0;  ///< 0 only for none
};

namespace detail {
inline constexpr std::uint32_t kNoSlot = 0xffffffffu;
enum class Wait : std::uint8_t { None, Seconds, NextFrame, EndOfFrame, Child, Handle };
struct TimeAwaiter;
struct ChildAwaiter;
struct HandleAwaiter;
struct FinalAwaiter;
}  // namespace detail

/// The return type of a sequence coroutine. Lazy and move-only; destroying one that was never started frees
/// its frame without running it. Starting it (SequenceRunner::Start or co_await) hands the frame to the
/// scheduler.
class [[nodiscard]] Sequence {
 public:
  class promise_type;

  Sequence() = default;
  Sequence(Sequence&& other) noexcept : frame_(std::exchange(other.frame_, {})) {}
  Sequence& operator=(Sequence&& other) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  /// True once moved from or started, and for a default-constructed one: there is nothing to run.
  [[nodiscard]] bool IsEmpty() const { return !frame_; }

 private:
  friend class SequenceRunner;
  friend struct detail::ChildAwaiter;
  explicit Sequence(std::coroutine_handle<promise_type> frame) : frame_(frame) {}
  std::coroutine_handle<promise_type> Release() { return std::exchange(frame_, {}); }

  std::coroutine_handle<promise_type> frame_;
};

namespace detail {

struct TimeAwaiter {
  Wait kind = Wait::NextFrame;
  double seconds = 0;  ///< s, for Wait::Seconds
  [[nodiscard]] bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> self) const noexcept;
  void await_resume() const noexcept {}
};

struct ChildAwaiter {
  Sequence child;                            ///< owned until the scheduler takes the frame
  Sequence::promise_type* parent = nullptr;  ///< set once suspended, to collect the child's exception
  [[nodiscard]] bool await_ready() const noexcept { return child.IsEmpty(); }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> self) noexcept;
  void await_resume() const;
};

struct HandleAwaiter {
  SequenceHandle awaited;
  [[nodiscard]] bool await_ready() const noexcept { return false; }
  [[nodiscard]] bool await_suspend(std::coroutine_handle<Sequence::promise_type> self) const noexcept;
  void await_resume() const noexcept {}
};

struct FinalAwaiter {
  [[nodiscard]] bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<Sequence::promise_type> self) const noexcept;
  void await_resume() const noexcept {}
};

}  // namespace detail

/// Kept small on purpose: the scheduler keeps the bookkeeping of each sequence in its own dense table, so a
/// frame carries only the way back to it and a pending exception.
class Sequence::promise_type {
 public:
  /// Frames come from a pool of size classes (single-threaded, like the rest of the engine).
  static void* operator new(std::size_t size);
  static void operator delete(void* block, std::size_t size) noexcept;

  Sequence get_return_object() noexcept {
    return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
  }
  std::suspend_always initial_suspend() const noexcept { return {}; }
  detail::FinalAwaiter final_suspend() const noexcept { return {}; }
  void return_void() const noexcept {}
  // Kept, never rethrown here: the scheduler hands it to the parent or to the error handler.
  void unhandled_exception() noexcept { error_ = std::current_exception(); }

  detail::TimeAwaiter await_transform(Seconds wait) noexcept { return {detail::Wait::Seconds, wait.value}; }
  detail::TimeAwaiter await_transform(NextFrame) noexcept { return {detail::Wait::NextFrame, 0}; }
  detail::TimeAwaiter await_transform(EndOfFrame) noexcept { return {detail::Wait::EndOfFrame, 0}; }
  detail::ChildAwaiter await_transform(Sequence&& child) noexcept { return {std::move(child), nullptr}; }
  detail::HandleAwaiter await_transform(SequenceHandle awaited) noexcept { return {awaited}; }
  // Anything else could suspend without the scheduler knowing, and then nothing would ever resume it.
  template <class T>
  void await_transform(T&&) = delete;

 private:
  friend class Scheduler;
  friend struct detail::TimeAwaiter;
  friend struct detail::ChildAwaiter;
  friend struct detail::HandleAwaiter;
  friend struct detail::FinalAwaiter;

  Scheduler* scheduler_ = nullptr;        ///< set when started
  std::exception_ptr error_;              ///< escaped this frame, or a child's delivered to this frame
  std::uint32_t slot_ = detail::kNoSlot;  ///< this sequence's record in the scheduler
};

namespace detail {

// The object parameter of a member coroutine arrives as a reference to a class and is allowed; every other
// reference parameter would dangle once a top-level caller's temporaries die.
template <class... Params>
inline constexpr bool kParamsByValue = true;
template <class First, class... Rest>
inline constexpr bool kParamsByValue<First, Rest...> = (!std::is_reference_v<First> ||
                                                        (std::is_lvalue_reference_v<First> &&
                                                         std::is_class_v<std::remove_reference_t<First>>)) &&
                                                       (!std::is_reference_v<Rest> && ...);

}  // namespace detail

}  // namespace engine

template <class... Params>
struct std::coroutine_traits<engine::Sequence, Params...> {
  static_assert(
      engine::detail::kParamsByValue<Params...>,
      "a Sequence coroutine must take its parameters by value (a reference dangles after the first wait)");
  using promise_type = engine::Sequence::promise_type;
};
