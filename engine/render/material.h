#pragma once
// A colour material: what a mesh renderer's surfaces look like. Content names materials (AssetRef<Material>),
// one file each in content/materials/<name>.json:
//
//   {"color": "#d83a2e", "emissive": [0, 0, 0], "rimColor": [1, 1, 1, 0.6], "rimPower": 3}
//
// Lit by the directional light and the ambient light; emissive adds light of its own; the rim light brightens
// the silhouette (rimColor's alpha is its strength; 0, the default, turns it off). A colour alpha below 1
// draws the surface blended, after every opaque one.

#include <memory>
#include <string>
#include <string_view>

#include "engine/base/result.h"
#include "engine/core/color.h"
#include "engine/core/field_traits.h"
#include "engine/core/json.h"

namespace engine {

class Content;

struct Material {
  std::string name;                  ///< the asset name, for messages
  Color color{0.8f, 0.8f, 0.8f, 1};  ///< base colour; alpha < 1 draws blended
  Color emissive{0, 0, 0, 1};        ///< added unlit, rgb only
  Color rimColor{1, 1, 1, 0};        ///< rgb of the rim light; alpha is its strength, 0..1
  float rimPower = 3.0f;             ///< sharpness of the rim, 0.5..16 (larger hugs the edge)
  bool shadowCaster = true;          ///< drawn into the shadow map

  [[nodiscard]] bool Transparent() const { return color.a < 1.0f; }

  static void Describe(StructBuilder<Material>& b) {
    b.Field("color", &Material::color)
        .Field("emissive", &Material::emissive)
        .Field("rimColor", &Material::rimColor)
        .Field("rimPower", &Material::rimPower)
        .Field("shadowCaster", &Material::shadowCaster);
  }

  /// A material from its JSON text; `source` names it in messages. Colours are clamped to [0, 1] and the rim
  /// power to its range, so nothing in a file can make the shader produce NaN.
  [[nodiscard]] static Result<Material> Parse(std::string_view json, std::string name,
                                              const std::string& source);
  /// A material from parsed JSON.
  [[nodiscard]] static Result<Material> FromJson(const Json& root, std::string name,
                                                 const std::string& source);
  /// The asset loader: content/materials/<name>.json.
  [[nodiscard]] static Result<std::shared_ptr<const Material>> Load(Content& content, std::string_view name);
};

}  // namespace engine
