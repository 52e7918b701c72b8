/*
 * Connects a component to its object, the World and its own sequence runner. Enabling and delayed
 * calls go through the World, while sequences are started here, either directly or by a registered
 * name.
 */
#include "engine/core/component.h"

#include "engine/base/log.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"

namespace engine {

Component::~Component() { sequences_.Shutdown(); }

Transform& Component::GetTransform() const { return object_->GetTransform(); }
World& Component::GetWorld() const { return object_->GetWorld(); }

const char* Component::TypeName() const { return type_ != nullptr ? type_->name.c_str() : kTypeName; }

void Component::SetEnabled(bool enabled) {
  // Without an object there is no World to go through, so only the flag is stored.
  if (object_ == nullptr) {
    enabled_ = enabled;
    return;
  }
  object_->GetWorld().SetComponentEnabled(*this, enabled);
}

SequenceHandle Component::StartSequence(Sequence sequence, std::string_view name) {
  return sequences_.Start(std::move(sequence), name);
}

SequenceHandle Component::StartSequence(std::string_view name, const OperationArg& arg) {
  const OperationInfo* op = type_ != nullptr ? type_->FindOperation(name) : nullptr;
  // An unknown name and an operation that is not a sequence are treated alike: an error is logged
  // and an empty handle returned.
  if (op == nullptr || !op->isSequence) {
    LogError(TypeName(), " on ", object_->Path(), " has no sequence named \"", name, "\"");
    return {};
  }
  OperationArg converted;
  if (!FitArgument(*this, *op, arg, converted)) return {};
  // Declared outside the guarded call so the lambda can fill it; it stays empty if creating the
  // sequence throws before the assignment.
  SequenceHandle handle;
  GetWorld().Guard(this, op->name.c_str(),
                   [&] { handle = sequences_.Start(op->sequence(*this, converted), op->name); });
  return handle;
}

SequenceHandle Component::StartSequenceByName(std::string_view name) {
  return StartSequence(name, OperationArg{});
}

void Component::Invoke(std::string_view operation, double delaySeconds) {
  GetWorld().Invoke(*this, operation, delaySeconds);
}
void Component::CancelInvoke(std::string_view operation) { GetWorld().CancelInvoke(*this, operation); }
void Component::CancelInvoke() { GetWorld().CancelInvoke(*this, {}); }
bool Component::IsInvoking(std::string_view operation) const {
  return GetWorld().IsInvoking(*this, operation);
}

}  // namespace engine
