/*
 * Turns a component's content fields into what gets drawn: a mesh key, a model matrix and a
 * material per submesh. Key and matrix both start from SafeSize, so a capsule's height, which goes
 * into the key, and its diameter, which stays in the matrix, come from the same clamped numbers.
 */
#include "engine/render/mesh_renderer.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/render_scene.h"

namespace engine {
namespace {
// Infinity becomes 0 as well, not kMaxSize; the finite test is needed because clamp would let NaN
// through.
float SafeExtent(float v) { return std::isfinite(v) ? std::clamp(v, 0.0f, MeshRenderer::kMaxSize) : 0.0f; }
}  // namespace

Vec3 MeshRenderer::SafeSize() const { return {SafeExtent(size.x), SafeExtent(size.y), SafeExtent(size.z)}; }

MeshKey MeshRenderer::Key() const {
  MeshKey key{mesh, segments, 0};
  if (mesh == MeshKind::Capsule) {
    const Vec3 s = SafeSize();
    const float ratio = s.x > 1e-6f ? s.y / s.x : 1.0f;
    // Hundredths of the x diameter: size (0.5, 2, 0.5) gives 400, and a height below the diameter
    // counts as 100.
    key.capsuleHeight = static_cast<int>(std::lround(std::clamp(ratio, 1.0f, 100.0f) * 100.0f));
  }
  return MeshData::Normalize(key);
}

Mat4 MeshRenderer::ModelMatrix() const {
  Vec3 s = SafeSize();
  if (mesh == MeshKind::Capsule) s.y = s.x;  // the capsule mesh carries its height; scale it by its diameter
  const Mat4 world = GetTransform().LocalToWorld();
  return glm::scale(world, s);
}

void MeshRenderer::OnEnable() { RenderScene::Of(GetWorld()).Add(*this); }

void MeshRenderer::OnDisable() {
  if (RenderScene* scene = GetWorld().FindSystem<RenderScene>()) scene->Remove(*this);
}

const Material* MeshRenderer::MaterialFor(int index) const {
  if (materials.empty()) return nullptr;
  // With two materials, index 5 gives the second and index -1 the first; the early return keeps
  // size() - 1 from wrapping.
  const std::size_t i =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(index, 0)), materials.size() - 1);
  return materials[i].Get();
}

void MeshRenderer::Register(TypeRegistry& r) {
  r.Register<MeshRenderer>("MeshRenderer")
      .Field("mesh", &MeshRenderer::mesh)
      .Field("size", &MeshRenderer::size)
      .Field("segments", &MeshRenderer::segments)
      .Field("materials", &MeshRenderer::materials)
      .Field("castShadows", &MeshRenderer::castShadows);
}

}  // namespace engine
