#pragma once
// The type registry: component types by their class name, with a factory, their fields in declaration order
// and the operations callable by name (buttons, delayed calls, sequences started by name). The loader, button
// bindings, delayed calls, the trace and the tests all go through it. Every class registers itself in a
// static Register beside it, one line per field:
//
//   void Health::Register(TypeRegistry& r) {
//     r.Register<Health>("Health")
//         .Field("maxHealth", &Health::maxHealth)
//         .Field("HealthBar", &Health::HealthBar)
//         .Operation("TakeDamage", &Health::TakeDamage);
//   }

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/base/result.h"
#include "engine/core/component_hooks.h"
#include "engine/core/field_traits.h"

namespace engine {

class Component;
class Sequence;

enum class ArgKind { None, Int, Float, Bool, String };
[[nodiscard]] const char* ArgKindName(ArgKind kind);

/// The argument of an operation called by name: nothing, or one int, float, bool or string.
struct OperationArg {
  std::variant<std::monostate, int, float, bool, std::string> value;
  [[nodiscard]] ArgKind Kind() const { return static_cast<ArgKind>(value.index()); }
};

struct FieldInfo {
  std::string name;
  FieldKind kind = FieldKind::Int;
  std::function<Status(Component&, const Json&, ReadContext&)> read;
  std::function<Json(const Component&, WriteContext&)> write;
  /// Whether the field's storage holds this address (names the field behind a MissingReference).
  std::function<bool(const Component&, const void*)> holds;
};

struct OperationInfo {
  std::string name;
  ArgKind arg = ArgKind::None;
  bool isSequence = false;
  std::function<void(Component&, const OperationArg&)> call;          ///< plain operations
  std::function<Sequence(Component&, const OperationArg&)> sequence;  ///< operations returning a Sequence
};

struct TypeInfo {
  std::string name;
  std::type_index type = typeid(void);
  const TypeInfo* base = nullptr;
  std::function<std::unique_ptr<Component>()> factory;  ///< empty for abstract bases
  std::uint32_t hooks = 0;
  std::vector<FieldInfo> fields;  ///< this type's own fields, in declaration order
  std::vector<OperationInfo> operations;

  /// Own or inherited.
  [[nodiscard]] const FieldInfo* FindField(std::string_view fieldName) const;
  [[nodiscard]] const OperationInfo* FindOperation(std::string_view operationName) const;
  /// Base fields first, then own, each in declaration order.
  [[nodiscard]] std::vector<const FieldInfo*> AllFields() const;
  [[nodiscard]] bool IsA(const TypeInfo& other) const;
};

class TypeRegistry;

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(TypeRegistry& registry, TypeInfo& info) : registry_(registry), info_(info) {}

  /// Fields and operations of an already registered base are inherited.
  template <class B>
  TypeBuilder& Base();

  /// A member of T or of one of its bases.
  template <class M, class C>
  TypeBuilder& Field(std::string name, M C::*member) {
    static_assert(std::is_base_of_v<C, T>, "the field must belong to the registered type or a base");
    using Traits = FieldTraits<M>;
    FieldInfo f;
    f.name = std::move(name);
    f.kind = Traits::kKind;
    f.read = [member](Component& c, const Json& v, ReadContext& ctx) -> Status {
      return Traits::Read(static_cast<T&>(c).*member, v, ctx);
    };
    f.write = [member](const Component& c, WriteContext& ctx) -> Json {
      return Traits::Write(static_cast<const T&>(c).*member, ctx);
    };
    f.holds = [member](const Component& c, const void* address) {
      return FieldHolds(static_cast<const T&>(c).*member, address);
    };
    info_.fields.push_back(std::move(f));
    return *this;
  }

  /// `void T::Op()`; a Sequence return makes it a sequence started by name. Other return values are ignored.
  template <class R>
  TypeBuilder& Operation(std::string name, R (T::*op)()) {
    OperationInfo o;
    o.name = std::move(name);
    o.arg = ArgKind::None;
    if constexpr (std::is_same_v<R, Sequence>) {
      o.isSequence = true;
      o.sequence = [op](Component& c, const OperationArg&) { return (static_cast<T&>(c).*op)(); };
    } else {
      o.call = [op](Component& c, const OperationArg&) { (static_cast<T&>(c).*op)(); };
    }
    info_.operations.push_back(std::move(o));
    return *this;
  }

  /// `void T::Op(int|float|bool|std::string)` (or a Sequence return).
  template <class R, class A>
  TypeBuilder& Operation(std::string name, R (T::*op)(A)) {
    using Arg = std::remove_cvref_t<A>;
    OperationInfo o;
    o.name = std::move(name);
    o.arg = ArgKindOf<Arg>();
    if constexpr (std::is_same_v<R, Sequence>) {
      o.isSequence = true;
      o.sequence = [op](Component& c, const OperationArg& a) {
        return (static_cast<T&>(c).*op)(std::get<Arg>(a.value));
      };
    } else {
      o.call = [op](Component& c, const OperationArg& a) {
        (static_cast<T&>(c).*op)(std::get<Arg>(a.value));
      };
    }
    info_.operations.push_back(std::move(o));
    return *this;
  }

  [[nodiscard]] const TypeInfo& Info() const { return info_; }

 private:
  template <class Arg>
  static constexpr ArgKind ArgKindOf() {
    if constexpr (std::is_same_v<Arg, int>)
      return ArgKind::Int;
    else if constexpr (std::is_same_v<Arg, float>)
      return ArgKind::Float;
    else if constexpr (std::is_same_v<Arg, bool>)
      return ArgKind::Bool;
    else {
      static_assert(std::is_same_v<Arg, std::string>,
                    "operation arguments are int, float, bool or std::string");
      return ArgKind::String;
    }
  }

  TypeRegistry& registry_;
  TypeInfo& info_;
};

class TypeRegistry {
 public:
  /// Registers T under its class name. Registering a name again replaces nothing and returns the first
  /// entry's builder, so registration functions may run more than once.
  template <class T>
  TypeBuilder<T> Register(std::string name) {
    if (FindMutable(name) != nullptr) {
      scratch_ = std::make_unique<TypeInfo>();  // a repeated registration fills this and changes nothing
      return TypeBuilder<T>(*this, *scratch_);
    }
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
      info->factory = [] { return std::unique_ptr<Component>(new T()); };
    }
    info->hooks = HookMaskOf<T>();
    TypeInfo& ref = *info;
    Add(std::move(info));
    return TypeBuilder<T>(*this, ref);
  }

  [[nodiscard]] const TypeInfo* Find(std::string_view name) const;
  [[nodiscard]] const TypeInfo* Find(std::type_index type) const;
  template <class T>
  [[nodiscard]] const TypeInfo* Find() const {
    return Find(std::type_index(typeid(T)));
  }
  [[nodiscard]] std::vector<const TypeInfo*> All() const;

  [[nodiscard]] static TypeRegistry& Global();

 private:
  void Add(std::unique_ptr<TypeInfo> info);
  TypeInfo* FindMutable(std::string_view name);

  std::vector<std::unique_ptr<TypeInfo>> types_;
  std::unique_ptr<TypeInfo> scratch_;
  std::unordered_map<std::string, TypeInfo*> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byType_;
};

template <class T>
template <class B>
TypeBuilder<T>& TypeBuilder<T>::Base() {
  static_assert(std::is_base_of_v<B, T>);
  info_.base = registry_.template Find<B>();
  return *this;
}

/// The argument as the operation takes it (an int serves a float operation); logs an error naming the
/// operation and returns false when it does not fit.
bool FitArgument(const Component& component, const OperationInfo& op, const OperationArg& arg,
                 OperationArg& out);

/// Calls an operation by name with an argument; logs an error and returns false when the type has no such
/// operation or the argument does not fit (an int is accepted where a float is expected).
bool CallOperation(Component& component, std::string_view operation, const OperationArg& arg = {});

}  // namespace engine

#include "engine/core/component.h"

namespace engine {
namespace field_detail {

template <class T>
T* ResolveTarget(SceneObject* object, std::string_view typeName, std::string& error) {
  if constexpr (std::is_same_v<T, SceneObject>) {
    if (!typeName.empty()) {
      error = "an object reference cannot name a component type";
      return nullptr;
    }
    return object;
  } else {
    for (const auto& c : object->Components()) {
      if (!typeName.empty() && typeName != c->TypeName()) continue;
      if (T* t = dynamic_cast<T*>(c.get())) return t;
    }
    error = "no " + std::string(typeName.empty() ? "component of the field's type" : typeName) + " on " +
            object->Path();
    return nullptr;
  }
}

}  // namespace field_detail

template <class T>
Json FieldTraits<Ref<T>>::Write(const Ref<T>& f, WriteContext& ctx) {
  T* target = f.Get();
  if (target == nullptr) return nullptr;
  if constexpr (std::is_same_v<T, SceneObject>) {
    return ctx.ObjectReference(target);
  } else {
    Json j = ctx.ObjectReference(&target->Object());
    if (j.is_string()) return j.template get<std::string>() + ":" + target->TypeName();
    j["type"] = target->TypeName();
    return j;
  }
}

}  // namespace engine
