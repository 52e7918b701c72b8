#pragma once
// An asset field: content names an asset of kind T ("BombExplosion" for a sound clip); the asset is shared.

#include <memory>
#include <string>

#include "engine/core/field_traits.h"
#include "engine/scene/content.h"

namespace engine {

/// The content that asset fields resolve against while a load runs (the loader sets it).
[[nodiscard]] Content& CurrentLoadContent();
void SetCurrentLoadContent(Content* content);

template <class T>
struct AssetRef {
  std::string name;
  std::shared_ptr<const T> asset;
  [[nodiscard]] bool Exists() const { return asset != nullptr; }
  explicit operator bool() const { return Exists(); }
  [[nodiscard]] const T* Get() const { return asset.get(); }
  const T* operator->() const { return asset.get(); }
};

template <class T>
struct FieldTraits<AssetRef<T>> {
  static constexpr FieldKind kKind = FieldKind::AssetRef;
  static Status Read(AssetRef<T>& f, const Json& v, ReadContext& ctx) {
    f = {};
    if (v.is_null()) return {};
    if (!v.is_string()) return Error{"expected an asset name or null"};
    f.name = v.get<std::string>();
    Result<std::shared_ptr<const T>> found = CurrentLoadContent().FindAsset<T>(f.name);
    if (!found) {
      ctx.Unresolved(found.ErrorMessage());
      return {};
    }
    f.asset = found.Take();
    return {};
  }
  static Json Write(const AssetRef<T>& f, WriteContext&) { return f.name.empty() ? Json(nullptr) : Json(f.name); }
};

}  // namespace engine
