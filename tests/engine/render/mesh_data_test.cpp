#include "engine/render/mesh_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <tuple>

namespace engine {
namespace {

using Point = std::tuple<long, long, long>;
Point Quantize(Vec3 p) { return {std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)}; }

struct Case {
  const char* what;
  MeshKey key;
  bool closed;
  int subMeshes;
  Vec3 extent;  ///< half sizes of the unit box around the shape
};

// Every primitive, at its default resolution and at a few others.
const Case kCases[] = {
    {"box", {MeshKind::Box}, true, 2, {0.5f, 0.5f, 0.5f}},
    {"sphere", {MeshKind::Sphere}, true, 1, {0.5f, 0.5f, 0.5f}},
    {"coarse sphere", {MeshKind::Sphere, 3}, true, 1, {0.5f, 0.5f, 0.5f}},
    {"capsule twice as tall as wide", {MeshKind::Capsule, 0, 200}, true, 1, {0.5f, 1.0f, 0.5f}},
    {"capsule as short as a sphere", {MeshKind::Capsule, 8, 100}, true, 1, {0.5f, 0.5f, 0.5f}},
    {"cylinder", {MeshKind::Cylinder}, true, 2, {0.5f, 0.5f, 0.5f}},
    {"cone", {MeshKind::Cone, 5}, true, 2, {0.5f, 0.5f, 0.5f}},
    {"hexagonal prism", {MeshKind::HexPrism}, true, 2, {0.5f, 0.5f, 0.5f}},
    {"plane (one-sided)", {MeshKind::Plane}, false, 1, {0.5f, 0, 0.5f}},
};

TEST(MeshData, PrimitivesAreClosedFlatShadedFacingOutAndUnitSized) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    const MeshData m = MeshData::Build(c.key);
    const auto& v = m.Vertices();
    const auto& idx = m.Indices();
    ASSERT_GT(m.TriangleCount(), 0);
    ASSERT_EQ(idx.size() % 3, 0u);

    // Each directed edge once; closed meshes also hold its reverse once (every edge joins two facing
    // triangles).
    std::map<std::pair<Point, Point>, int> edges;
    Vec3 lo(1e9f), hi(-1e9f);
    for (std::size_t t = 0; t < idx.size(); t += 3) {
      const Vec3 a = v[idx[t]].position, b = v[idx[t + 1]].position, cc = v[idx[t + 2]].position;
      const Vec3 face = glm::normalize(glm::cross(b - a, cc - a));
      for (int k = 0; k < 3; ++k) {
        // Flat shading: the three corners carry the face's own normal.
        EXPECT_NEAR(glm::dot(v[idx[t + k]].normal, face), 1.0f, 1e-4f) << "triangle " << t / 3;
        ++edges[{Quantize(v[idx[t + k]].position), Quantize(v[idx[t + (k + 1) % 3]].position)}];
        lo = glm::min(lo, v[idx[t + k]].position);
        hi = glm::max(hi, v[idx[t + k]].position);
      }
      // Convex shapes around their origin: every face looks away from it.
      if (c.closed) {
        EXPECT_GT(glm::dot(face, (a + b + cc) / 3.0f), 0.0f) << "triangle " << t / 3;
      }
    }
    for (const auto& [edge, count] : edges) {
      EXPECT_EQ(count, 1) << "edge used twice in one direction";
      if (c.closed) {
        EXPECT_EQ(edges.count({edge.second, edge.first}), 1u) << "open edge";
      }
    }
    // Inside the unit box (polygons may fall short of it sideways), and exactly as tall as asked.
    for (int k = 0; k < 3; ++k) {
      EXPECT_LE(hi[k], c.extent[k] + 1e-4f);
      EXPECT_GE(lo[k], -c.extent[k] - 1e-4f);
    }
    EXPECT_NEAR(hi.y, c.extent.y, 1e-4f);
    EXPECT_NEAR(lo.y, -c.extent.y, 1e-4f);

    // Submeshes cut the index list into consecutive parts.
    ASSERT_EQ(static_cast<int>(m.SubMeshes().size()), c.subMeshes);
    std::uint32_t next = 0;
    for (const SubMesh& s : m.SubMeshes()) {
      EXPECT_EQ(s.firstIndex, next);
      EXPECT_GT(s.indexCount, 0u);
      next += s.indexCount;
    }
    EXPECT_EQ(next, idx.size());
  }
}

TEST(MeshData, KeysAreBroughtIntoRange) {
  const struct {
    const char* what;
    MeshKey in, out;
  } cases[] = {
      {"default segments filled in",
       {MeshKind::Cylinder, 0},
       {MeshKind::Cylinder, MeshData::kDefaultPrismSegments}},
      {"too few", {MeshKind::Sphere, 1}, {MeshKind::Sphere, 3}},
      {"too many", {MeshKind::Cone, 100000}, {MeshKind::Cone, MeshData::kMaxSegments}},
      {"fixed shapes ignore segments", {MeshKind::HexPrism, 40}, {MeshKind::HexPrism, 0}},
      {"a capsule shorter than wide is a sphere", {MeshKind::Capsule, 10, 20}, {MeshKind::Capsule, 10, 100}},
      {"only capsules keep a height", {MeshKind::Box, 0, 300}, {MeshKind::Box, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(MeshData::Normalize(c.in), c.out);
  }
}

}  // namespace
}  // namespace engine
