/*
 * Forwards one owner's start, stop and query calls to the scheduler it is attached to, which
 * drives the frames. A start is checked here first; without a scheduler nothing starts and
 * stopping does nothing.
 */
#include "engine/sequence/sequence_runner.h"

#include "engine/base/log.h"
#include "engine/sequence/scheduler.h"

namespace engine {
namespace {

std::string_view Display(std::string_view name) {
  return name.empty() ? std::string_view("(unnamed)") : name;
}

}  // namespace

void SequenceRunner::Attach(Scheduler* scheduler, void* owner) {
  // With the same scheduler only the owner changes, and running sequences go on.
  if (scheduler_ != scheduler) {
    if (scheduler_ != nullptr) scheduler_->DetachRunner(this);
    if (scheduler != nullptr) {
      scheduler_ = scheduler;
      scheduler->AttachRunner(this);
    }
  }
  owner_ = owner;
}

// A refusal returns before Release, so seq still owns its frame and its destructor frees it
// without a step having run.
SequenceHandle SequenceRunner::Start(Sequence seq, std::string_view name) {
  if (seq.IsEmpty()) {
    LogWarning("Sequence ", Display(name), " not started: it is empty (moved from or already started)");
    return {};
  }
  if (!active_) {
    LogWarning("Sequence ", Display(name), " not started: its owner is inactive");
    return {};
  }
  if (scheduler_ == nullptr || scheduler_->closing_) {
    LogWarning("Sequence ", Display(name), " not started: its owner is not attached to a scheduler");
    return {};
  }
  return scheduler_->Start(this, seq.Release(), name);
}

void SequenceRunner::Stop(SequenceHandle handle) {
  if (scheduler_ != nullptr) scheduler_->StopChain(this, handle);
}

void SequenceRunner::StopByName(std::string_view name) {
  if (scheduler_ == nullptr || count_ == 0) return;
  const std::uint32_t id = scheduler_->FindName(name);
  // An unknown name must not get through, because StopAll takes kNone to mean every name.
  if (id != kNone) scheduler_->StopAll(this, id);
}

void SequenceRunner::StopAll() {
  if (scheduler_ != nullptr && count_ != 0) scheduler_->StopAll(this, kNone);
}

void SequenceRunner::SetActive(bool active) {
  active_ = active;  // first, so frame destructors cannot start new ones
  if (!active) StopAll();
}

bool SequenceRunner::IsRunning(SequenceHandle handle) const {
  return scheduler_ != nullptr && scheduler_->IsRunningFor(this, handle);
}

void SequenceRunner::Shutdown() {
  if (scheduler_ == nullptr) return;
  const bool wasActive = active_;
  // Refuses new starts from frame destructors while detaching; the old value comes back
  // afterwards, so a later Attach keeps the SetActive choice.
  active_ = false;
  scheduler_->DetachRunner(this);
  active_ = wasActive;
  owner_ = nullptr;
}

}  // namespace engine
