/*
 * Uploads a MeshData once into static GL buffers and draws its submeshes instanced. The
 * constructor stores the vertex layout, the index buffer and the instance divisors in the vertex
 * array. The instance pointers depend on the buffer and offset of a draw, so Bind sets them and
 * must come before Draw.
 */
#include "engine/render/gpu_mesh.h"

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {
constexpr GLuint kInstanceFirstAttribute =
    2;  // 0 position, 1 normal; then 4 matrix columns and 3 material vec4s
// 7 vec4s are 28 floats, the whole of MeshInstance; the two must change together.
constexpr GLuint kInstanceAttributes = 7;
}  // namespace

GpuMesh::GpuMesh(const MeshData& data) : subMeshes_(data.SubMeshes()) {
  glGenVertexArrays(1, &vao_);
  glBindVertexArray(vao_);
  glGenBuffers(1, &vertices_);
  glBindBuffer(GL_ARRAY_BUFFER, vertices_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.Vertices().size() * sizeof(MeshVertex)),
               data.Vertices().data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                        reinterpret_cast<const void*>(offsetof(MeshVertex, normal)));
  glGenBuffers(1, &indices_);
  // This binding is stored in the vertex array, so vao_ must be bound here; Draw relies on it.
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(data.Indices().size() * sizeof(std::uint32_t)), data.Indices().data(),
               GL_STATIC_DRAW);
  for (GLuint i = 0; i < kInstanceAttributes; ++i) {
    glEnableVertexAttribArray(kInstanceFirstAttribute + i);
    // A divisor of 1 moves to the next value once per instance instead of once per vertex.
    glVertexAttribDivisor(kInstanceFirstAttribute + i, 1);
  }
  glBindVertexArray(0);
}

GpuMesh::~GpuMesh() {
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vertices_);
  glDeleteBuffers(1, &indices_);
}

void GpuMesh::Bind(GLuint instanceBuffer, std::size_t byteOffset) const {
  glBindVertexArray(vao_);
  // Each glVertexAttribPointer call below captures the buffer bound here.
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
  for (GLuint i = 0; i < kInstanceAttributes; ++i) {
    // The stride is one MeshInstance, 112 bytes; i = 4, the colour, starts 64 bytes in, just after
    // the matrix.
    glVertexAttribPointer(kInstanceFirstAttribute + i, 4, GL_FLOAT, GL_FALSE, sizeof(MeshInstance),
                          reinterpret_cast<const void*>(byteOffset + i * 4 * sizeof(float)));
  }
}

int GpuMesh::TriangleCount(int subMesh) const {
  if (subMeshes_.empty()) return 0;
  // Submeshes lie back to back from index 0, so the last one's end is the total: a box has (24 +
  // 12) / 3 = 12 triangles.
  if (subMesh < 0) return static_cast<int>((subMeshes_.back().firstIndex + subMeshes_.back().indexCount) / 3);
  const auto i = static_cast<std::size_t>(std::clamp(subMesh, 0, static_cast<int>(subMeshes_.size()) - 1));
  return static_cast<int>(subMeshes_[i].indexCount / 3);
}

void GpuMesh::Draw(int subMesh, int instances) const {
  if (subMeshes_.empty() || instances <= 0) return;
  if (subMesh < 0) {
    glDrawElementsInstanced(GL_TRIANGLES,
                            static_cast<GLsizei>(subMeshes_.back().firstIndex + subMeshes_.back().indexCount),
                            GL_UNSIGNED_INT, nullptr, instances);
    return;
  }
  const auto i = static_cast<std::size_t>(std::clamp(subMesh, 0, static_cast<int>(subMeshes_.size()) - 1));
  const SubMesh& s = subMeshes_[i];
  // GL takes the start as a byte offset: a box's submesh 1 begins at index 24, byte 96.
  glDrawElementsInstanced(
      GL_TRIANGLES, static_cast<GLsizei>(s.indexCount), GL_UNSIGNED_INT,
      reinterpret_cast<const void*>(static_cast<std::uintptr_t>(s.firstIndex) * sizeof(std::uint32_t)),
      instances);
}

}  // namespace engine
