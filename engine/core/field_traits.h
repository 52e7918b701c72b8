#pragma once
// How each kind of component field is read from and written to content JSON. A field type T is supported when
// FieldTraits<T> exists; structs are supported by giving them `static void Describe(StructBuilder<T>&)`,
// enums by specialising EnumNames<T>. References (Ref<T>) are resolved after every object of a load exists.

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/result.h"
#include "engine/core/color.h"
#include "engine/core/json.h"
#include "engine/core/layer_mask.h"
#include "engine/core/math.h"
#include "engine/core/ref.h"

namespace engine {

class SceneObject;
class Component;
class Content;

enum class FieldKind {
  Bool,
  Int,
  Float,
  String,
  Vec2,
  Vec3,
  Color,
  Color32,
  Enum,
  LayerMask,
  List,
  Struct,
  ObjectRef,
  ComponentRef,
  TemplateRef,
  AssetRef,
  Quat,
};

/// What a reference field asks of the load that is resolving it.
class ReferenceResolver {
 public:
  virtual ~ReferenceResolver() = default;
  /// The object named by a reference text ("/Canvas/EndPanel", "#id"), or nullptr with `error` set.
  [[nodiscard]] virtual SceneObject* FindObject(std::string_view text, std::string& error) = 0;
  /// The live object behind an id written by WriteContext for an object outside the saved subtree.
  [[nodiscard]] virtual SceneObject* FindExternal(const Json& value) = 0;
  /// Logs an unresolved reference with the location of the field being resolved.
  virtual void Unresolved(std::string_view message) = 0;
};

class ReadContext {
 public:
  virtual ~ReadContext() = default;
  /// The content that template and asset names resolve against; nullptr for a read that has none (materials
  /// and recipes, which name neither).
  [[nodiscard]] virtual Content* LoadContent() const { return nullptr; }
  /// Runs `resolve` once every object of the load exists (second phase).
  virtual void DeferReference(std::function<void(ReferenceResolver&)> resolve) = 0;
  /// Logs, as an error with the field's location, something that leaves the field empty but does not fail the
  /// load (a template or asset that cannot be found).
  virtual void Unresolved(std::string_view message) = 0;
};

class WriteContext {
 public:
  virtual ~WriteContext() = default;
  /// How a reference to `object` is written: a path inside the saved subtree, or an external id.
  [[nodiscard]] virtual Json ObjectReference(const SceneObject* object) = 0;
};

template <class T, class = void>
struct FieldTraits;  // unsupported field type: specialise it, or give a struct Describe()

/// Does `field` (or one of its elements) live at `address`?
template <class T>
bool FieldHolds(const T& field, const void* address) {
  if (static_cast<const void*>(&field) == address) return true;
  if constexpr (requires {
                  field.begin();
                  field.end();
                } &&
                !std::is_same_v<T, std::string>) {
    for (const auto& e : field) {
      if (FieldHolds(e, address)) return true;
    }
  }
  return false;
}

namespace field_detail {
[[nodiscard]] Status ReadFloats(const Json& v, float* out, int n, const char* what);
[[nodiscard]] std::string TypeNameOf(const Json& v);
}  // namespace field_detail

template <>
struct FieldTraits<bool> {
  static constexpr FieldKind kKind = FieldKind::Bool;
  static Status Read(bool& f, const Json& v, ReadContext&) {
    if (!v.is_boolean()) return Error{"expected true or false, found " + field_detail::TypeNameOf(v)};
    f = v.get<bool>();
    return {};
  }
  static Json Write(const bool& f, WriteContext&) { return f; }
};

template <>
struct FieldTraits<int> {
  static constexpr FieldKind kKind = FieldKind::Int;
  static Status Read(int& f, const Json& v, ReadContext&) {
    if (!v.is_number_integer()) return Error{"expected an integer, found " + field_detail::TypeNameOf(v)};
    const auto x = v.get<std::int64_t>();
    if (x < INT32_MIN || x > INT32_MAX) return Error{"integer out of the 32-bit range"};
    f = static_cast<int>(x);
    return {};
  }
  static Json Write(const int& f, WriteContext&) { return f; }
};

template <>
struct FieldTraits<float> {
  static constexpr FieldKind kKind = FieldKind::Float;
  static Status Read(float& f, const Json& v, ReadContext&) {
    return field_detail::ReadFloats(v, &f, 1, "a number");
  }
  static Json Write(const float& f, WriteContext&) { return f; }
};

template <>
struct FieldTraits<std::string> {
  static constexpr FieldKind kKind = FieldKind::String;
  static Status Read(std::string& f, const Json& v, ReadContext&) {
    if (!v.is_string()) return Error{"expected a string, found " + field_detail::TypeNameOf(v)};
    f = v.get<std::string>();
    return {};
  }
  static Json Write(const std::string& f, WriteContext&) { return f; }
};

template <>
struct FieldTraits<Vec2> {
  static constexpr FieldKind kKind = FieldKind::Vec2;
  static Status Read(Vec2& f, const Json& v, ReadContext&) {
    return field_detail::ReadFloats(v, &f.x, 2, "[x, y]");
  }
  static Json Write(const Vec2& f, WriteContext&) { return Json::array({f.x, f.y}); }
};

template <>
struct FieldTraits<Vec3> {
  static constexpr FieldKind kKind = FieldKind::Vec3;
  static Status Read(Vec3& f, const Json& v, ReadContext&) {
    return field_detail::ReadFloats(v, &f.x, 3, "[x, y, z]");
  }
  static Json Write(const Vec3& f, WriteContext&) { return Json::array({f.x, f.y, f.z}); }
};

/// Rotations are written as Euler angles in degrees.
template <>
struct FieldTraits<Quat> {
  static constexpr FieldKind kKind = FieldKind::Quat;
  static Status Read(Quat& f, const Json& v, ReadContext&) {
    Vec3 e{0};
    Status s = field_detail::ReadFloats(v, &e.x, 3, "Euler angles [x, y, z]");
    if (s) f = EulerToQuat(e);
    return s;
  }
  static Json Write(const Quat& f, WriteContext&) {
    const Vec3 e = QuatToEuler(f);
    return Json::array({e.x, e.y, e.z});
  }
};

/// [r, g, b] or [r, g, b, a] in 0..1, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color> {
  static constexpr FieldKind kKind = FieldKind::Color;
  static Status Read(Color& f, const Json& v, ReadContext&);
  static Json Write(const Color& f, WriteContext&) { return Json::array({f.r, f.g, f.b, f.a}); }
};

/// [r, g, b] or [r, g, b, a] in 0..255, or "#rrggbb" / "#rrggbbaa".
template <>
struct FieldTraits<Color32> {
  static constexpr FieldKind kKind = FieldKind::Color32;
  static Status Read(Color32& f, const Json& v, ReadContext&);
  static Json Write(const Color32& f, WriteContext&) { return Json::array({f.r, f.g, f.b, f.a}); }
};

/// A bit mask as an integer, or a list of layer numbers [0, 8, 9].
template <>
struct FieldTraits<LayerMask> {
  static constexpr FieldKind kKind = FieldKind::LayerMask;
  static Status Read(LayerMask& f, const Json& v, ReadContext&);
  static Json Write(const LayerMask& f, WriteContext&) { return f.bits; }
};

// ---- enums ------------------------------------------------------------------------------------------------

/// Specialise with `static constexpr std::array<std::pair<E, const char*>, N> kNames{{...}};`.
template <class E>
struct EnumNames;

/// The name EnumNames gives `value`, or `fallback` for a value it does not list.
template <class E>
[[nodiscard]] constexpr const char* EnumName(E value, const char* fallback = "") {
  for (const auto& [v, name] : EnumNames<E>::kNames) {
    if (v == value) return name;
  }
  return fallback;
}

template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  static constexpr FieldKind kKind = FieldKind::Enum;
  static Status Read(E& f, const Json& v, ReadContext&) {
    if (v.is_string()) {
      const auto s = v.get<std::string>();
      for (const auto& [value, name] : EnumNames<E>::kNames) {
        if (s == name) {
          f = value;
          return {};
        }
      }
      std::string names;
      for (const auto& [value, name] : EnumNames<E>::kNames)
        names += std::string(names.empty() ? "" : ", ") + name;
      return Error{"unknown value \"" + s + "\" (one of: " + names + ")"};
    }
    if (v.is_number_integer()) {
      const auto x = v.get<std::int64_t>();
      for (const auto& [value, name] : EnumNames<E>::kNames) {
        if (static_cast<std::int64_t>(value) == x) {
          f = value;
          return {};
        }
      }
      return Error{"enum value out of range"};
    }
    return Error{"expected an enum name, found " + field_detail::TypeNameOf(v)};
  }
  static Json Write(const E& f, WriteContext&) {
    if (const char* name = EnumName(f, nullptr)) return name;
    return static_cast<std::int64_t>(f);
  }
};

// ---- lists ------------------------------------------------------------------------------------------------

template <class E>
struct FieldTraits<std::vector<E>> {
  static constexpr FieldKind kKind = FieldKind::List;
  static Status Read(std::vector<E>& f, const Json& v, ReadContext& ctx) {
    if (!v.is_array()) return Error{"expected a list, found " + field_detail::TypeNameOf(v)};
    f.clear();
    f.resize(v.size());  // sized once: deferred references keep pointing at their elements
    for (std::size_t i = 0; i < v.size(); ++i) {
      Status s = FieldTraits<E>::Read(f[i], v[i], ctx);
      if (!s) return Error{"[" + std::to_string(i) + "]: " + s.ErrorMessage()};
    }
    return {};
  }
  static Json Write(const std::vector<E>& f, WriteContext& ctx) {
    Json out = Json::array();
    for (const E& e : f) out.push_back(FieldTraits<E>::Write(e, ctx));
    return out;
  }
};

template <>
struct FieldTraits<std::vector<bool>>;  // not supported: std::vector<bool> has no element addresses

// ---- structs ----------------------------------------------------------------------------------------------

template <class S>
class StructBuilder {
 public:
  struct Member {
    std::string name;
    std::function<Status(S&, const Json&, ReadContext&)> read;
    std::function<Json(const S&, WriteContext&)> write;
  };
  template <class M>
  StructBuilder& Field(std::string name, M S::*member) {
    members.push_back(
        {std::move(name),
         [member](S& s, const Json& v, ReadContext& ctx) { return FieldTraits<M>::Read(s.*member, v, ctx); },
         [member](const S& s, WriteContext& ctx) { return FieldTraits<M>::Write(s.*member, ctx); }});
    return *this;
  }
  std::vector<Member> members;
};

template <class S>
    struct FieldTraits < S,
    std::enable_if_t < requires(StructBuilder<S>& b) {
  S::Describe(b);
} >> {
  static constexpr FieldKind kKind = FieldKind::Struct;
  static const StructBuilder<S>& Members() {
    static const StructBuilder<S> builder = [] {
      StructBuilder<S> b;
      S::Describe(b);
      return b;
    }();
    return builder;
  }
  static Status Read(S & f, const Json& v, ReadContext& ctx) {
    if (!v.is_object()) return Error{"expected an object, found " + field_detail::TypeNameOf(v)};
    for (auto it = v.begin(); it != v.end(); ++it) {
      const typename StructBuilder<S>::Member* m = nullptr;
      for (const auto& candidate : Members().members) {
        if (candidate.name == it.key()) m = &candidate;
      }
      if (m == nullptr) return Error{"unknown field \"" + it.key() + "\""};
      Status s = m->read(f, it.value(), ctx);
      if (!s) return Error{it.key() + ": " + s.ErrorMessage()};
    }
    return {};
  }
  static Json Write(const S& f, WriteContext& ctx) {
    Json out = Json::object();
    for (const auto& m : Members().members) out[m.name] = m.write(f, ctx);
    return out;
  }
};

// ---- references -------------------------------------------------------------------------------------------

namespace field_detail {
/// Resolves "path" or "path:Type" to an object and, for component references, a component of type T on it.
template <class T>
T* ResolveTarget(SceneObject* object, std::string_view typeName, std::string& error);
[[nodiscard]] std::pair<std::string_view, std::string_view> SplitTypeSuffix(std::string_view text);
}  // namespace field_detail

/// A scene object or a component, written as "/Path/To/Object", "#id", or "/Path:ComponentType"; null for
/// none.
template <class T>
struct FieldTraits<Ref<T>> {
  static constexpr FieldKind kKind =
      std::is_same_v<T, SceneObject> ? FieldKind::ObjectRef : FieldKind::ComponentRef;
  static Status Read(Ref<T>& f, const Json& v, ReadContext& ctx) {
    f.Reset();
    if (v.is_null()) return {};
    if (v.is_object()) {  // an object outside the subtree being copied
      Ref<T>* field = &f;
      Json copy = v;
      ctx.DeferReference([field, copy](ReferenceResolver& r) {
        std::string error;
        const std::string typeName = copy.value("type", std::string());
        if (SceneObject* o = r.FindExternal(copy))
          *field = field_detail::ResolveTarget<T>(o, typeName, error);
      });
      return {};
    }
    if (!v.is_string())
      return Error{"expected a reference (\"/Path\", \"#id\" or null), found " + field_detail::TypeNameOf(v)};
    Ref<T>* field = &f;
    std::string text = v.get<std::string>();
    ctx.DeferReference([field, text](ReferenceResolver& r) {
      const auto [path, typeName] = field_detail::SplitTypeSuffix(text);
      std::string error;
      SceneObject* object = r.FindObject(path, error);
      T* target = object != nullptr ? field_detail::ResolveTarget<T>(object, typeName, error) : nullptr;
      if (target == nullptr) {
        r.Unresolved("reference \"" + text + "\" not resolved: " + error);
        return;
      }
      *field = target;
    });
    return {};
  }
  static Json Write(const Ref<T>& f, WriteContext& ctx);
};

}  // namespace engine
