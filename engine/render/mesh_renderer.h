#pragma once
// Draws one primitive on its object with colour materials. Content gives the kind, a size and material names:
//
//   {"type": "MeshRenderer", "mesh": "HexPrism", "size": [2, 0.4, 2], "materials": ["Grass", "Dirt"]}
//
// `size` scales the unit shape (see MeshData): a box's width, height and depth; a plane's x and z; a sphere's
// three diameters; a cylinder's, cone's, prism's or capsule's diameters in x and z and height in y. Submesh i
// uses materials[i], or the last material when there are fewer; with no material (or one content could not
// find) the renderer's default grey shows, so a missing file is visible but harmless.

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/material.h"
#include "engine/render/mesh_data.h"
#include "engine/scene/asset_ref.h"

namespace engine {

class TypeRegistry;

class MeshRenderer final : public Component {
 public:
  static constexpr const char* kTypeName = "MeshRenderer";
  static constexpr float kMaxSize = 10000.0f;  ///< m; larger sizes (and NaN) are clamped when drawn

  MeshKind mesh = MeshKind::Box;
  Vec3 size{1, 1, 1};  ///< m, see above
  int segments = 0;    ///< facets around round shapes; 0 is the kind's default
  std::vector<AssetRef<Material>> materials;
  bool castShadows = true;

  /// The GPU mesh this renderer needs.
  [[nodiscard]] MeshKey Key() const;
  /// Object-to-world matrix including the size (finite whatever content gave).
  [[nodiscard]] Mat4 ModelMatrix() const;
  /// The material of submesh `index` (nullptr: draw with the default).
  [[nodiscard]] const Material* MaterialFor(int index) const;
  /// Sizes as drawn: finite, non-negative, at most kMaxSize.
  [[nodiscard]] Vec3 SafeSize() const;
  void OnEnable() override;
  void OnDisable() override;

  static void Register(TypeRegistry& r);
};

}  // namespace engine
