#pragma once
// A primitive on the GPU: its vertex and index buffers in a vertex array that also reads per-instance data
// (model matrix and material) from the renderer's shared instance buffer, at an offset chosen per draw.

#include <vector>

#include "engine/render/gl_api.h"
#include "engine/render/mesh_data.h"

namespace engine {

/// One instance as the mesh shaders read it: 28 floats.
struct MeshInstance {
  float model[16] = {};    ///< column-major object-to-world, size included
  float color[4] = {};     ///< rgba
  float emissive[4] = {};  ///< rgb, then the rim power
  float rim[4] = {};       ///< rgb, then the rim strength
};

class GpuMesh {
 public:
  explicit GpuMesh(const MeshData& data);
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  /// Binds the vertex array and points its instance attributes at `instanceBuffer` from `byteOffset` on.
  void Bind(GLuint instanceBuffer, std::size_t byteOffset) const;
  /// Draws submesh `subMesh` (the last one for an index past the end, the whole mesh for -1) `instances`
  /// times; Bind first.
  void Draw(int subMesh, int instances) const;
  [[nodiscard]] int SubMeshCount() const { return static_cast<int>(subMeshes_.size()); }
  [[nodiscard]] int TriangleCount(int subMesh) const;

 private:
  GLuint vao_ = 0;
  GLuint vertices_ = 0;
  GLuint indices_ = 0;
  std::vector<SubMesh> subMeshes_;
};

}  // namespace engine
