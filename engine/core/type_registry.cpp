/*
 * Looks up component types by name or C++ type and calls their operations by name. Registration
 * puts a TypeInfo into the registry, which owns it, and the lookups hand out plain pointers to it.
 * Member lookups climb the base chain from the most derived type. CallOperation ties these
 * together: it finds the operation, fits the argument, then either starts a sequence or makes the
 * call under the World's Guard.
 */
#include "engine/core/type_registry.h"

#include <algorithm>
#include <cstdio>

#include "engine/base/log.h"
#include "engine/core/world.h"

namespace engine {

const char* ArgKindName(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Int:
      return "an int";
    case ArgKind::Float:
      return "a float";
    case ArgKind::Bool:
      return "a bool";
    case ArgKind::String:
      return "a string";
  }
  return "?";
}

// The type's own fields are searched before its base's, so a field that reuses a base name hides
// the inherited one here; AllFields lists both.
const FieldInfo* TypeInfo::FindField(std::string_view fieldName) const {
  for (const TypeInfo* t = this; t != nullptr; t = t->base) {
    for (const FieldInfo& f : t->fields) {
      if (f.name == fieldName) return &f;
    }
  }
  return nullptr;
}

const OperationInfo* TypeInfo::FindOperation(std::string_view operationName) const {
  for (const TypeInfo* t = this; t != nullptr; t = t->base) {
    for (const OperationInfo& o : t->operations) {
      if (o.name == operationName) return &o;
    }
  }
  return nullptr;
}

std::vector<const FieldInfo*> TypeInfo::AllFields() const {
  std::vector<const TypeInfo*> chain;
  for (const TypeInfo* t = this; t != nullptr; t = t->base) chain.push_back(t);
  std::vector<const FieldInfo*> out;
  // The chain was gathered from derived to base, so walking it backwards puts base fields first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (const FieldInfo& f : (*it)->fields) out.push_back(&f);
  }
  return out;
}

// Compares addresses, not names, and is true for the type itself.
bool TypeInfo::IsA(const TypeInfo& other) const {
  for (const TypeInfo* t = this; t != nullptr; t = t->base) {
    if (t == &other) return true;
  }
  return false;
}

const TypeInfo* TypeRegistry::Find(std::string_view name) const {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* TypeRegistry::Find(std::type_index type) const {
  auto it = byType_.find(type);
  return it == byType_.end() ? nullptr : it->second;
}

TypeInfo* TypeRegistry::FindMutable(std::string_view name) {
  auto it = byName_.find(std::string(name));
  return it == byName_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::All() const {
  std::vector<const TypeInfo*> out;
  for (const auto& t : types_) out.push_back(t.get());
  return out;
}

// The maps point at the TypeInfo itself, which stays put when types_ grows because only the
// unique_ptr moves. They must be filled before the move below, which leaves info null.
void TypeRegistry::Add(std::unique_ptr<TypeInfo> info) {
  byName_[info->name] = info.get();
  byType_[info->type] = info.get();
  types_.push_back(std::move(info));
}

// Built on first use, so registration during static initialization finds it ready.
TypeRegistry& TypeRegistry::Global() {
  static TypeRegistry registry;
  return registry;
}

bool FitArgument(const Component& component, const OperationInfo& op, const OperationArg& arg,
                 OperationArg& out) {
  out = arg;
  // Widening goes one way: an int 3 becomes 3.0f for a float operation, but 2.5f for an int
  // operation is refused, as is an argument for an operation that takes none.
  if (op.arg == ArgKind::Float && arg.Kind() == ArgKind::Int)
    out.value = static_cast<float>(std::get<int>(arg.value));
  if (out.Kind() == op.arg) return true;
  LogError("operation ", component.TypeName(), ".", op.name, " takes ", ArgKindName(op.arg), ", given ",
           ArgKindName(arg.Kind()));
  return false;
}

bool CallOperation(Component& component, std::string_view operation, const OperationArg& arg) {
  const TypeInfo* type = component.Type();
  const OperationInfo* op = type != nullptr ? type->FindOperation(operation) : nullptr;
  if (op == nullptr) {
    LogError(component.TypeName(), " on ", component.Object().Path(), " has no operation named \"", operation,
             "\"");
    return false;
  }
  OperationArg converted;
  if (!FitArgument(component, *op, arg, converted)) return false;
  // A sequence operation has no `call` set, so it must branch off before the guarded call.
  if (op->isSequence) {
    component.StartSequence(operation, converted);
    return true;
  }
  component.GetWorld().Guard(&component, op->name.c_str(), [&] { op->call(component, converted); });
  // True means that the name and argument matched; the operation's own outcome is not reported.
  return true;
}

}  // namespace engine
