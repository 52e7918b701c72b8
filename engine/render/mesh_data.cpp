/*
 * Builds primitives on the CPU as flat-shaded triangle lists. Build normalizes the key and runs
 * one shape builder on an empty mesh; the builder adds facets through AddQuad and AddTriangle,
 * which settles the winding, and calls EndSubMesh after each part. Submeshes therefore lie back to
 * back in the index list, and triangles added after the last EndSubMesh would belong to none.
 */
#include "engine/render/mesh_data.h"

#include <algorithm>
#include <cmath>

namespace engine {

// Equal shapes must end up with equal keys to share a mesh: a Sphere with 0 or 12 segments becomes
// 12, one with 2 becomes 3, and a height set on anything but a capsule is reset to 0.
MeshKey MeshData::Normalize(MeshKey key) {
  const bool round = key.kind == MeshKind::Sphere || key.kind == MeshKind::Capsule;
  switch (key.kind) {
    case MeshKind::Box:
    case MeshKind::Plane:
    case MeshKind::HexPrism:
      key.segments = 0;  // fixed shapes
      break;
    default:
      if (key.segments <= 0) key.segments = round ? kDefaultRoundSegments : kDefaultPrismSegments;
      key.segments = std::clamp(key.segments, 3, kMaxSegments);
  }
  key.capsuleHeight = key.kind == MeshKind::Capsule ? std::clamp(key.capsuleHeight, 100, 10000) : 0;
  return key;
}

MeshData MeshData::Build(MeshKey key) {
  key = Normalize(key);
  MeshData m;
  switch (key.kind) {
    case MeshKind::Box:
      m.BuildBox();
      break;
    case MeshKind::Sphere:
      m.BuildRound(key.segments, std::max(4, key.segments * 2 / 3), 0);
      break;
    case MeshKind::Capsule:
      // A height of 250 gives a half cylinder of 0.75, which with the cap's radius of 0.5 makes
      // 1.25, half the total. At 100 it is 0 and the shape is a sphere.
      m.BuildRound(key.segments, std::max(4, key.segments * 2 / 3),
                   (key.capsuleHeight / 100.0f - 1.0f) * 0.5f);
      break;
    case MeshKind::Cylinder:
      m.BuildPrism(key.segments, 0);
      break;
    case MeshKind::Cone:
      m.BuildCone(key.segments);
      break;
    case MeshKind::Plane:
      m.BuildPlane();
      break;
    case MeshKind::HexPrism:
      m.BuildPrism(6, 30 * kDeg2Rad);
      break;
  }
  return m;
}

MeshData MeshData::StretchableCapsule(int segments) {
  const MeshKey key = Normalize({MeshKind::Capsule, segments, 100});
  MeshData m;
  // A base above 0 makes BuildRound double the equator ring, so the two copies sit at y = +0.001
  // and -0.001 and each vertex clearly belongs to one half.
  m.BuildRound(key.segments, std::max(4, key.segments * 2 / 3), kStretchBase);
  return m;
}

void MeshData::AddTriangle(Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
  Vec3 n = glm::cross(b - a, c - a);
  const float len = glm::length(n);
  if (len < 1e-9f) return;  // degenerate (a pole's sliver): nothing to see
  n /= len;
  // From a point inside a convex shape to the triangle's centre is outward. If the normal points
  // the other way, swapping two corners reverses the winding with it, so callers may list corners
  // in either direction.
  if (glm::dot(n, (a + b + c) / 3.0f - inside) < 0) {
    std::swap(b, c);
    n = -n;
  }
  for (const Vec3& p : {a, b, c}) {
    indices_.push_back(static_cast<std::uint32_t>(vertices_.size()));
    vertices_.push_back({p, n});
  }
}

void MeshData::AddQuad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside) {
  // The corners must run around the quad in order, because it is split along the diagonal a-c.
  AddTriangle(a, b, c, inside);
  AddTriangle(a, c, d, inside);
}

void MeshData::EndSubMesh() {
  // Starts where the previous submesh ended: a box gets {0, 24} for its sides, then {24, 12} for
  // top and bottom.
  const std::uint32_t first =
      subMeshes_.empty() ? 0 : subMeshes_.back().firstIndex + subMeshes_.back().indexCount;
  subMeshes_.push_back({first, static_cast<std::uint32_t>(indices_.size()) - first});
}

void MeshData::BuildBox() {
  const float h = 0.5f;
  // Sides: -x, +x, -z, +z.
  AddQuad({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-h, h, -h});
  AddQuad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h});
  AddQuad({-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h});
  AddQuad({-h, -h, h}, {h, -h, h}, {h, h, h}, {-h, h, h});
  EndSubMesh();
  AddQuad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h});
  AddQuad({-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {-h, -h, h});
  EndSubMesh();
}

void MeshData::BuildRound(int slices, int stacks, float halfCylinder) {
  // Rings from the top pole to the bottom one; with a cylinder part the equator ring is doubled, one per cap.
  struct Ring {
    float y = 0;
    float radius = 0;
  };
  std::vector<Ring> rings;
  // The default 12 segments give 8 stacks, so half is 4 and each cap steps by 22.5 degrees.
  const int half = std::max(2, stacks / 2);
  for (int i = 0; i <= half; ++i) {
    const float phi = kPi * 0.5f * (1.0f - static_cast<float>(i) / half);  // 90 degrees down to 0
    rings.push_back({halfCylinder + 0.5f * std::sin(phi), 0.5f * std::cos(phi)});
  }
  // Without a cylinder part the first loop's last ring is already the equator, so i = 0 would
  // repeat it.
  for (int i = halfCylinder > 0 ? 0 : 1; i <= half; ++i) {
    const float phi = -kPi * 0.5f * static_cast<float>(i) / half;  // 0 down to -90 degrees
    rings.push_back({-halfCylinder + 0.5f * std::sin(phi), 0.5f * std::cos(phi)});
  }
  auto at = [&](const Ring& r, int slice) {
    // The modulo gives the last slice exactly the first one's corners, so rounding cannot open a
    // seam.
    const float a = 2 * kPi * static_cast<float>(slice % slices) / slices;
    return Vec3(r.radius * std::cos(a), r.y, r.radius * std::sin(a));
  };
  for (std::size_t i = 0; i + 1 < rings.size(); ++i) {
    for (int s = 0; s < slices; ++s) {
      const Vec3 a = at(rings[i], s), b = at(rings[i], s + 1);
      const Vec3 c = at(rings[i + 1], s + 1), d = at(rings[i + 1], s);
      // The centre of the segment's own axis point keeps the cylinder part's facets facing out.
      const Vec3 inside(0, std::clamp((a.y + c.y) * 0.5f, -halfCylinder, halfCylinder), 0);
      // A pole's ring is a single point, so each slice there needs one triangle, not two. The
      // threshold is above 0 because the computed cosine of 90 degrees is not exactly 0.
      if (rings[i].radius > 1e-6f) AddTriangle(a, b, c, inside);
      if (rings[i + 1].radius > 1e-6f) AddTriangle(a, c, d, inside);
    }
  }
  EndSubMesh();
}

void MeshData::BuildPrism(int sides, float angleOffset) {
  auto corner = [&](int i, float y) {
    const float a = angleOffset + 2 * kPi * static_cast<float>(i % sides) / sides;
    return Vec3(0.5f * std::cos(a), y, 0.5f * std::sin(a));
  };
  for (int i = 0; i < sides; ++i) {
    AddQuad(corner(i, -0.5f), corner(i + 1, -0.5f), corner(i + 1, 0.5f), corner(i, 0.5f));
  }
  EndSubMesh();
  const Vec3 top(0, 0.5f, 0), bottom(0, -0.5f, 0);
  for (int i = 0; i < sides; ++i) AddTriangle(top, corner(i, 0.5f), corner(i + 1, 0.5f));
  // Same corner order as the top; AddTriangle turns these to face down.
  for (int i = 0; i < sides; ++i) AddTriangle(bottom, corner(i, -0.5f), corner(i + 1, -0.5f));
  EndSubMesh();
}

void MeshData::BuildCone(int sides) {
  auto corner = [&](int i) {
    const float a = 2 * kPi * static_cast<float>(i % sides) / sides;
    return Vec3(0.5f * std::cos(a), -0.5f, 0.5f * std::sin(a));
  };
  const Vec3 tip(0, 0.5f, 0), base(0, -0.5f, 0);
  for (int i = 0; i < sides; ++i) AddTriangle(corner(i), corner(i + 1), tip);
  EndSubMesh();
  for (int i = 0; i < sides; ++i) AddTriangle(base, corner(i), corner(i + 1));
  EndSubMesh();
}

void MeshData::BuildPlane() {
  const float h = 0.5f;
  // A sheet through the origin has no inside, so a point below it is given. With the default
  // origin the facing test would yield 0 and leave the side to the corner order.
  AddQuad({-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, Vec3(0, -1, 0));
  EndSubMesh();
}

}  // namespace engine
