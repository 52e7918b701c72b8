#include "engine/sequence/scheduler.h"

#include <cmath>
#include <utility>

#include "engine/base/assert.h"
#include "engine/base/log.h"
#include "engine/base/missing_reference.h"
#include "engine/sequence/sequence_runner.h"

namespace engine {
namespace {

std::string_view Display(std::string_view name) {
  return name.empty() ? std::string_view("(unnamed)") : name;
}

void LogSequenceError(void*, std::string_view name, std::exception_ptr error) {
  try {
    std::rethrow_exception(std::move(error));
  } catch (const MissingReference& e) {
    LogError("Sequence ", Display(name), " stopped: ", e.what());
  } catch (const std::exception& e) {
    LogError("Sequence ", Display(name), " stopped by an exception: ", e.what());
  } catch (...) {
    LogError("Sequence ", Display(name), " stopped by an exception that is not a std::exception");
  }
}

std::uint32_t NextGeneration(std::uint32_t g) { return g == 0xffffffffu ? 1u : g + 1u; }

}  // namespace

Scheduler::Scheduler() : errorHandler_(&LogSequenceError) { names_.emplace_back(); }

Scheduler::~Scheduler() {
  ENGINE_ASSERT(depth_ == 0, "a scheduler must not be destroyed from inside one of its sequences");
  closing_ = true;
  // Newest first, so children go before the parents awaiting them.
  for (std::size_t i = order_.size(); i-- > 0;) {
    if (order_[i] != kNone) StopOne(order_[i]);
  }
  Drain();
  while (runners_ != nullptr) DetachRunner(runners_);
}

void Scheduler::SetTime(double scaledTime) { time_ = scaledTime; }

void Scheduler::SetFrame(std::uint64_t frame) { frame_ = frame; }

void Scheduler::SetErrorHandler(ErrorHandler handler) {
  errorHandler_ = handler ? std::move(handler) : ErrorHandler(&LogSequenceError);
}

bool Scheduler::IsRunning(SequenceHandle handle) const {
  return handle.index_ < slots_.size() && slots_[handle.index_].generation == handle.generation_ &&
         slots_[handle.index_].state == State::Live;
}

bool Scheduler::IsRunningFor(const SequenceRunner* runner, SequenceHandle handle) const {
  return IsRunning(handle) && slots_[handle.index_].runner == runner;
}

// ---- passes ----

void Scheduler::RunFramePass() {
  ENGINE_ASSERT(depth_ == 0 && pass_ == Pass::None, "passes run from the frame loop, not from a step");
  pass_ = Pass::Frame;
  const std::size_t count = order_.size();  // started during the pass: next pass
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t s = order_[i];
    if (s == kNone) continue;
    const Record& r = slots_[s];
    bool due = false;
    switch (r.wait) {
      case detail::Wait::Seconds:
        due = frame_ >= r.dueFrame && time_ >= r.wakeTime;
        break;
      case detail::Wait::NextFrame:
        due = frame_ >= r.dueFrame;
        break;
      case detail::Wait::Handle:
        due = !IsRunning(r.awaited);
        break;
      default:
        break;
    }
    if (due) Run(s);
  }
  pass_ = Pass::None;
  if (deadInOrder_ != 0) Compact();
}

void Scheduler::RunEndOfFramePass() {
  ENGINE_ASSERT(depth_ == 0 && pass_ == Pass::None, "passes run from the frame loop, not from a step");
  pass_ = Pass::EndOfFrame;
  const std::size_t count = order_.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint32_t s = order_[i];
    if (s != kNone && slots_[s].wait == detail::Wait::EndOfFrame && frame_ >= slots_[s].dueFrame) Run(s);
  }
  pass_ = Pass::None;
  if (deadInOrder_ != 0) Compact();
}

void Scheduler::Compact() {
  std::size_t out = 0;
  for (const std::uint32_t s : order_) {
    if (s == kNone) continue;
    slots_[s].orderPos = static_cast<std::uint32_t>(out);
    order_[out++] = s;
  }
  order_.resize(out);
  deadInOrder_ = 0;
}

// ---- the trampoline ----

// Every resume goes through here. A frame never resumes another directly: it leaves the next one in handoff_
// (its child's first step, or its parent when it ends) and this loop resumes it, so a chain of children that
// end at once uses constant stack in every build (g++ turns symmetric transfer into a real tail call only at
// -O2 without sanitizers).
void Scheduler::Run(std::uint32_t slot) {
  ++depth_;
  while (slot != kNone) {
    Record& r = slots_[slot];
    if (r.state != State::Live) {  // stopped after being handed over
      slot = std::exchange(handoff_, kNone);
      continue;
    }
    r.wait = detail::Wait::None;
    FrameHandle frame = r.frame;  // not const: libc++'s experimental handle resumes only when mutable
    frame.resume();
    const std::uint32_t next = std::exchange(handoff_, kNone);
    if (frame.done()) {
      if (frame.promise().error_) Report(slot, std::exchange(frame.promise().error_, nullptr));
      // A finished frame is off the stack for good and can go now; a stopped one is already queued.
      if (slots_[slot].state == State::Finished) DestroyFrame(slot);
    }
    slot = next;
  }
  --depth_;
  DrainIfIdle();
}

void Scheduler::Report(std::uint32_t slot, std::exception_ptr error) {
  const Record& r = slots_[slot];
  const std::string_view name = names_[r.nameId];
  void* owner = r.owner;
  errorHandler_(owner, name, std::move(error));
}

// ---- registration and ending ----

std::uint32_t Scheduler::Register(SequenceRunner* runner, FrameHandle frame, std::uint32_t nameId,
                                  std::uint32_t parent) {
  if (pass_ == Pass::None && deadInOrder_ >= 64 && deadInOrder_ * 2 >= order_.size()) Compact();
  std::uint32_t s = freeSlots_;
  if (s != kNone) {
    freeSlots_ = slots_[s].nextInRunner;
  } else {
    s = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  Record& r = slots_[s];
  r.frame = frame;
  r.runner = runner;
  r.owner = runner->owner_;
  r.nameId = nameId;
  r.parent = parent;
  r.child = kNone;
  r.wait = detail::Wait::None;
  r.state = State::Live;
  r.orderPos = static_cast<std::uint32_t>(order_.size());
  order_.push_back(s);
  r.nextInRunner = kNone;
  r.prevInRunner = runner->tail_;
  if (runner->tail_ != kNone) {
    slots_[runner->tail_].nextInRunner = s;
  } else {
    runner->head_ = s;
  }
  runner->tail_ = s;
  ++runner->count_;
  ++live_;
  auto& promise = frame.promise();
  promise.scheduler_ = this;
  promise.slot_ = s;
  return s;
}

void Scheduler::Unregister(std::uint32_t slot) {
  Record& r = slots_[slot];
  r.generation = NextGeneration(r.generation);
  order_[r.orderPos] = kNone;
  ++deadInOrder_;
  if (SequenceRunner* runner = r.runner) {
    if (r.prevInRunner != kNone) {
      slots_[r.prevInRunner].nextInRunner = r.nextInRunner;
    } else {
      runner->head_ = r.nextInRunner;
    }
    if (r.nextInRunner != kNone) {
      slots_[r.nextInRunner].prevInRunner = r.prevInRunner;
    } else {
      runner->tail_ = r.prevInRunner;
    }
    --runner->count_;
    r.runner = nullptr;
  }
  r.prevInRunner = r.nextInRunner = kNone;
  r.wait = detail::Wait::None;
  --live_;
}

void Scheduler::StopOne(std::uint32_t slot) {
  Unregister(slot);
  slots_[slot].state = State::Stopped;
  doomed_.push_back(slot);
}

void Scheduler::DestroyFrame(std::uint32_t slot) {
  FrameHandle frame = std::exchange(slots_[slot].frame, {});
  ++depth_;  // frame-local destructors may start and stop sequences
  frame.destroy();
  --depth_;
  Record& r = slots_[slot];  // the destructors may have grown slots_
  r.state = State::Free;
  r.owner = nullptr;
  r.nextInRunner = freeSlots_;
  freeSlots_ = slot;
}

void Scheduler::DrainIfIdle() {
  if (depth_ == 0 && !doomed_.empty()) Drain();
}

void Scheduler::Drain() {
  ++depth_;
  for (std::size_t i = 0; i < doomed_.size(); ++i) DestroyFrame(doomed_[i]);  // may grow while draining
  doomed_.clear();
  --depth_;
}

SequenceHandle Scheduler::Start(SequenceRunner* runner, FrameHandle frame, std::string_view name) {
  const std::uint32_t nameId = name.empty() ? 0 : InternName(name);
  const std::uint32_t s = Register(runner, frame, nameId, kNone);
  const SequenceHandle handle(s, slots_[s].generation);
  Run(s);
  return handle;
}

void Scheduler::StopChain(SequenceRunner* runner, SequenceHandle handle) {
  if (!IsRunningFor(runner, handle)) return;
  std::uint32_t s = handle.index_;
  while (slots_[s].parent != kNone) s = slots_[s].parent;
  while (slots_[s].child != kNone) s = slots_[s].child;
  // Deepest first, so a child's frame goes before the parent frame it may point into.
  for (;;) {
    const std::uint32_t parent = slots_[s].parent;
    StopOne(s);
    if (parent == kNone) break;
    s = parent;
  }
  DrainIfIdle();
}

void Scheduler::StopAll(SequenceRunner* runner, std::uint32_t nameId) {
  // Newest first: children were registered after their parents. Chains share one name, so a name stops whole
  // chains.
  std::uint32_t s = runner->tail_;
  while (s != kNone) {
    const std::uint32_t prev = slots_[s].prevInRunner;
    if (nameId == kNone || slots_[s].nameId == nameId) StopOne(s);
    s = prev;
  }
  DrainIfIdle();
}

void Scheduler::AttachRunner(SequenceRunner* runner) {
  runner->prevRunner_ = nullptr;
  runner->nextRunner_ = runners_;
  if (runners_ != nullptr) runners_->prevRunner_ = runner;
  runners_ = runner;
}

void Scheduler::DetachRunner(SequenceRunner* runner) {
  StopAll(runner, kNone);
  // Frames of this owner still queued (stopped during their own step) must not hand a dead owner to the
  // handler.
  for (const std::uint32_t s : doomed_) {
    if (slots_[s].owner == runner->owner_) slots_[s].owner = nullptr;
  }
  if (runner->prevRunner_ != nullptr) {
    runner->prevRunner_->nextRunner_ = runner->nextRunner_;
  } else {
    runners_ = runner->nextRunner_;
  }
  if (runner->nextRunner_ != nullptr) runner->nextRunner_->prevRunner_ = runner->prevRunner_;
  runner->prevRunner_ = runner->nextRunner_ = nullptr;
  runner->scheduler_ = nullptr;
}

std::uint32_t Scheduler::FindName(std::string_view name) const {
  const auto it = nameIds_.find(name);
  return it == nameIds_.end() ? kNone : it->second;
}

std::uint32_t Scheduler::InternName(std::string_view name) {
  // Names are the few operation names of the game, so the table stays small.
  if (const auto it = nameIds_.find(name); it != nameIds_.end()) return it->second;
  const auto id = static_cast<std::uint32_t>(names_.size());
  names_.emplace_back(name);
  nameIds_.emplace(names_.back(), id);
  return id;
}

// ---- waits, called from inside a step ----

void Scheduler::Suspend(std::uint32_t slot, detail::Wait kind, double seconds) {
  Record& r = slots_[slot];
  if (r.state != State::Live)
    return;  // stopped during this step: never resumed, destroyed when the stack unwinds
  r.wait = kind;
  if (kind == detail::Wait::EndOfFrame) {
    r.dueFrame = pass_ == Pass::EndOfFrame ? frame_ + 1 : frame_;
  } else {
    r.dueFrame = frame_ + 1;
    r.wakeTime = seconds > 0 ? time_ + seconds : time_;  // also catches NaN
  }
}

bool Scheduler::StartChild(std::uint32_t parent, FrameHandle child) {
  Record& p = slots_[parent];
  if (p.state != State::Live) return false;
  SequenceRunner* runner = p.runner;
  const std::uint32_t nameId = p.nameId;
  const std::uint32_t c = Register(runner, child, nameId, parent);
  slots_[parent].child = c;
  slots_[parent].wait = detail::Wait::Child;
  ENGINE_ASSERT(handoff_ == kNone, "one hand-over at a time");
  handoff_ = c;
  return true;
}

bool Scheduler::WaitFor(std::uint32_t slot, SequenceHandle awaited) {
  Record& r = slots_[slot];
  if (r.state != State::Live) return true;
  if (!IsRunning(awaited)) return false;
  for (std::uint32_t s = slot; s != kNone; s = slots_[s].parent) {
    if (s == awaited.index_) {
      LogError("Sequence ", Display(names_[r.nameId]),
               " waits for itself or a sequence awaiting it; it goes on at once");
      return false;
    }
  }
  r.wait = detail::Wait::Handle;
  r.awaited = awaited;
  return true;
}

void Scheduler::OnFinalSuspend(std::uint32_t slot) {
  if (slots_[slot].state == State::Live) {
    Unregister(slot);
    slots_[slot].state = State::Finished;
  }
  const std::uint32_t parent = slots_[slot].parent;
  if (parent == kNone || slots_[parent].state != State::Live) return;
  slots_[parent].child = kNone;
  PromiseOf(parent).error_ = std::exchange(PromiseOf(slot).error_, nullptr);
  ENGINE_ASSERT(handoff_ == kNone, "one hand-over at a time");
  handoff_ = parent;
}

// ---- awaiters ----

namespace detail {

void TimeAwaiter::await_suspend(std::coroutine_handle<Sequence::promise_type> self) const noexcept {
  auto& p = self.promise();
  p.scheduler_->Suspend(p.slot_, kind, seconds);
}

void ChildAwaiter::await_suspend(std::coroutine_handle<Sequence::promise_type> self) noexcept {
  auto& p = self.promise();
  parent = &p;
  // When the parent was stopped, the child stays unstarted and goes with the parent's frame.
  if (p.scheduler_->StartChild(p.slot_, child.frame_)) child.Release();
}

void ChildAwaiter::await_resume() const {
  if (parent != nullptr && parent->error_) std::rethrow_exception(std::exchange(parent->error_, nullptr));
}

bool HandleAwaiter::await_suspend(std::coroutine_handle<Sequence::promise_type> self) const noexcept {
  auto& p = self.promise();
  return p.scheduler_->WaitFor(p.slot_, awaited);
}

void FinalAwaiter::await_suspend(std::coroutine_handle<Sequence::promise_type> self) const noexcept {
  auto& p = self.promise();
  p.scheduler_->OnFinalSuspend(p.slot_);
}

}  // namespace detail

}  // namespace engine
