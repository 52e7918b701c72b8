#pragma once
// Ref<T>: a weak handle to a scene object or a component, held across frames instead of a pointer. A Ref
// exists only while it is set and its object has not been destroyed (a deactivated object still exists).
// Reaching through a Ref that does not exist throws MissingReference, which the engine's callback boundary
// logs, naming the component field the Ref lives in.

#include <type_traits>

#include "engine/base/missing_reference.h"
#include "engine/core/object_id.h"

namespace engine {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* object) : id_(object != nullptr ? object->Id() : ObjectId{}) {}  // NOLINT: implicit like a pointer
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& other) : id_(other.Id()) {}  // NOLINT

  Ref& operator=(T* object) {
    id_ = object != nullptr ? object->Id() : ObjectId{};
    return *this;
  }

  [[nodiscard]] bool Exists() const { return ResolveObject(id_) != nullptr; }
  explicit operator bool() const { return Exists(); }
  /// The object, or nullptr when the Ref does not exist.
  [[nodiscard]] T* Get() const {
    static_assert(std::is_base_of_v<EngineObject, T>, "Ref<T> needs a SceneObject or Component type");
    return static_cast<T*>(ResolveObject(id_));
  }
  /// The object, or a MissingReference.
  [[nodiscard]] T& Deref() const {
    T* p = Get();
    if (p == nullptr) throw MissingReference(TypeLabel(), this);
    return *p;
  }
  T& operator*() const { return Deref(); }
  T* operator->() const { return &Deref(); }

  void Reset() { id_ = {}; }
  [[nodiscard]] bool IsSet() const { return !id_.IsNone(); }
  [[nodiscard]] ObjectId Id() const { return id_; }
  /// Sets from an id whose object is known to be a T (the loader checks the type).
  [[nodiscard]] static Ref FromId(ObjectId id) {
    Ref r;
    r.id_ = id;
    return r;
  }

  friend bool operator==(const Ref& a, const Ref& b) { return a.id_ == b.id_; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  static const char* TypeLabel();
  ObjectId id_;
};

/// The label MissingReference uses for a Ref<T>: the class name when the type says it (a static `kTypeName`),
/// else "reference".
template <class T>
const char* Ref<T>::TypeLabel() {
  if constexpr (requires { T::kTypeName; }) {
    return T::kTypeName;
  } else {
    return "reference";
  }
}

}  // namespace engine
