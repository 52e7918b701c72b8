#pragma once
// Flat-shaded low-poly primitives built on the CPU: every triangle has its own three vertices carrying the
// triangle's normal, so faces read as facets under any light. Each primitive is unit-sized and centred on its
// origin; a mesh renderer's size scales it (the capsule alone is built per height, so its caps stay round).
//
// Unit shapes: box 1 x 1 x 1; sphere of diameter 1; capsule of diameter 1 and total height `capsuleHeight`
// (in diameters, at least 1); cylinder, hexagonal prism and cone of diameter 1 and height 1 (the cone's base
// at y = -0.5, its tip at +0.5; the prism's corners at 30 + k * 60 degrees from +x, so flat sides face +x and
// -x); plane 1 x 1 in x and z at y = 0, facing +y (one-sided, not closed).
//
// Submeshes let a renderer give parts their own material: prisms, cylinders and boxes have their sides in
// submesh 0 and their top and bottom in submesh 1 (a tile's top can differ from its edges); a cone has its
// side in 0 and its base in 1; spheres, capsules and planes have one submesh.

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/core/field_traits.h"
#include "engine/core/math.h"

namespace engine {

enum class MeshKind : std::uint8_t { Box, Sphere, Capsule, Cylinder, Cone, Plane, HexPrism };

template <>
struct EnumNames<MeshKind> {
  static constexpr std::array<std::pair<MeshKind, const char*>, 7> kNames{{{MeshKind::Box, "Box"},
                                                                           {MeshKind::Sphere, "Sphere"},
                                                                           {MeshKind::Capsule, "Capsule"},
                                                                           {MeshKind::Cylinder, "Cylinder"},
                                                                           {MeshKind::Cone, "Cone"},
                                                                           {MeshKind::Plane, "Plane"},
                                                                           {MeshKind::HexPrism, "HexPrism"}}};
};

struct MeshVertex {
  Vec3 position{0};  ///< m, unit shape
  Vec3 normal{0, 1, 0};
};

struct SubMesh {
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

/// Which primitive, in what resolution: meshes with equal keys are one GPU mesh, drawn instanced.
struct MeshKey {
  MeshKind kind = MeshKind::Box;
  int segments = 0;       ///< around the axis; 0 picks the kind's default; clamped to [3, kMaxSegments]
  int capsuleHeight = 0;  ///< capsules only: total height in hundredths of the diameter, at least 100
  friend bool operator==(const MeshKey&, const MeshKey&) = default;
};

class MeshData {
 public:
  static constexpr int kMaxSegments = 64;
  static constexpr int kDefaultRoundSegments = 12;  ///< spheres and capsules: facets around
  static constexpr int kDefaultPrismSegments = 16;  ///< cylinders and cones

  /// The primitive for a key (segments and heights brought into range first).
  [[nodiscard]] static MeshData Build(MeshKey key);
  /// The key with defaults filled in and values clamped, as Build uses it.
  [[nodiscard]] static MeshKey Normalize(MeshKey key);
  /// Half the height of the cylinder part of the stretchable capsule, in diameters.
  static constexpr float kStretchBase = 0.001f;
  /// The capsule of diameter 1 the renderer draws every capsule from, whatever its height: a sphere split at
  /// the equator by a cylinder part kStretchBase high each way. Moving its upper half (y > 0) up and its
  /// lower half down by the same amount gives the capsule of any height, with the same facets and normals as
  /// Build.
  [[nodiscard]] static MeshData StretchableCapsule(int segments);

  [[nodiscard]] const std::vector<MeshVertex>& Vertices() const { return vertices_; }
  [[nodiscard]] const std::vector<std::uint32_t>& Indices() const { return indices_; }
  [[nodiscard]] const std::vector<SubMesh>& SubMeshes() const { return subMeshes_; }
  [[nodiscard]] int TriangleCount() const { return static_cast<int>(indices_.size() / 3); }

 private:
  /// Adds a triangle facing away from `inside` (every primitive is convex), with its own normal.
  void AddTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 inside = Vec3(0));
  void AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside = Vec3(0));
  /// Ends the present submesh (the triangles added since the last call).
  void EndSubMesh();
  void BuildBox();
  void BuildRound(int slices, int stacks, float halfCylinder);
  void BuildPrism(int sides, float angleOffset);
  void BuildCone(int sides);
  void BuildPlane();

  std::vector<MeshVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<SubMesh> subMeshes_;
};

}  // namespace engine
