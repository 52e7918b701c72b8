/*
 * Turns a vertex list and an index list into a static Bullet triangle mesh. SetMesh takes over
 * both lists unchecked; MakeShape validates them before building anything, then writes scaled
 * triangles into a mesh that the returned shape owns.
 */
#include "engine/physics/mesh_collider.h"

#include <btBulletCollisionCommon.h>

#include "engine/base/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/type_registry.h"
#include "engine/physics/bullet_math.h"

namespace engine {
namespace {

// The BVH shape points into the mesh: both live and die together.
struct MeshShape : btBvhTriangleMeshShape {
  // The base is initialised before the member, so it gets the raw pointer while m still owns the
  // mesh; the move then hands over ownership without changing the address.
  MeshShape(std::unique_ptr<btTriangleMesh> m) : btBvhTriangleMeshShape(m.get(), true), mesh(std::move(m)) {}
  std::unique_ptr<btTriangleMesh> mesh;
};

}  // namespace

void MeshCollider::SetMesh(std::vector<Vec3> vertices, std::vector<int> triangles) {
  vertices_ = std::move(vertices);
  triangles_ = std::move(triangles);
  ShapeChanged();
}

std::shared_ptr<btCollisionShape> MeshCollider::MakeShape(const Vec3& scale, PhysicsWorld&) {
  // Six indices make two triangles; seven are refused, as is an empty list.
  if (triangles_.empty() || triangles_.size() % 3 != 0) {
    LogError("MeshCollider on ", Object().Path(), ": triangles must hold three indices per triangle, got ",
             triangles_.size());
    return nullptr;
  }
  const int n = static_cast<int>(vertices_.size());
  // The build loop below indexes vertices_ without bounds checks and relies on this pass.
  for (int i : triangles_) {
    if (i < 0 || i >= n) {
      LogError("MeshCollider on ", Object().Path(), ": vertex index ", i, " out of range (", n, " vertices)");
      return nullptr;
    }
  }
  // One bad vertex refuses the whole mesh, even if no triangle uses it.
  for (const Vec3& v : vertices_) {
    if (!IsFinite(v)) {
      LogError("MeshCollider on ", Object().Path(), ": a vertex is not a finite number");
      return nullptr;
    }
  }
  auto mesh = std::make_unique<btTriangleMesh>();
  for (std::size_t t = 0; t < triangles_.size(); t += 3) {
    // The scaled corners are copied in, so the shape does not depend on vertices_ afterwards.
    mesh->addTriangle(ToBullet(vertices_[static_cast<std::size_t>(triangles_[t])] * scale),
                      ToBullet(vertices_[static_cast<std::size_t>(triangles_[t + 1])] * scale),
                      ToBullet(vertices_[static_cast<std::size_t>(triangles_[t + 2])] * scale));
  }
  return std::make_shared<MeshShape>(std::move(mesh));
}

void MeshCollider::Register(TypeRegistry& r) {
  r.Register<MeshCollider>("MeshCollider")
      .Base<Collider>()
      .Field("vertices", &MeshCollider::vertices_)
      .Field("triangles", &MeshCollider::triangles_);
}

}  // namespace engine
