/*
 * Pairs the name that content gives an asset with the shared asset it resolves to, and tells the
 * field system how to read and write such a field. Read looks the name up through the Content of
 * its context; Write puts back the name alone.
 */
#pragma once
// An asset field: content names an asset of kind T ("BombExplosion" for a sound clip); the asset is shared.

#include <memory>
#include <string>

#include "engine/core/field_traits.h"
#include "engine/scene/content.h"

namespace engine {

template <class T>
struct AssetRef {
  std::string name;
  std::shared_ptr<const T> asset;
  [[nodiscard]] bool Exists() const { return asset != nullptr; }
  explicit operator bool() const { return Exists(); }
  [[nodiscard]] const T* Get() const { return asset.get(); }
  // Null when the asset is not resolved, so check Exists() before using the arrow.
  const T* operator->() const { return asset.get(); }
};

template <class T>
struct FieldTraits<AssetRef<T>> {
  static constexpr FieldKind kKind = FieldKind::AssetRef;
  static Status Read(AssetRef<T>& f, const Json& v, ReadContext& ctx) {
    // Drops what an earlier read left, so null or a bad value does not keep the old asset.
    f = {};
    if (v.is_null()) return {};
    if (!v.is_string()) return Error{"expected an asset name or null"};
    f.name = v.get<std::string>();
    Content* content = ctx.LoadContent();
    if (content == nullptr) {
      // An asset that cannot be found does not fail the read: ctx is told, and the name stays so
      // that Write gives it back unchanged.
      ctx.Unresolved("asset \"" + f.name + "\": nothing here to find assets in");
      return {};
    }
    Result<std::shared_ptr<const T>> found = content->FindAsset<T>(f.name);
    if (!found) {
      ctx.Unresolved(found.ErrorMessage());
      return {};
    }
    f.asset = found.Take();
    return {};
  }
  static Json Write(const AssetRef<T>& f, WriteContext&) {
    return f.name.empty() ? Json(nullptr) : Json(f.name);
  }
};

}  // namespace engine
